select 'V' tipo_registro
,f.cgc cnpj_fornecedor
,f.razao_social descricao_fornecedor
,pr.codigo_produto codigo_interno
,substr(pr.descricao,1,60) descricao_produto
,fm.codigo_familia codigo_grupo
,fm.nome descricao_grupo
,null codigo_familia
,null descricao_familia
,null codigo_subfamilia
,null descricao_subfamilia
,'E' tipo_codigo_barras
,nvl((select pean.codigo_ean
from varko_ven.produto_ean pean
where pean.sequencial_produto = pr.sequencial_produto
and pean.codigo_empresa = e.codigo_empresa
and pean.padrao in ('13','14')
and rownum = 1),pr.codigo_produto) numero_cod_barras
,un.descricao tipo_unidade_venda
,'UN' unidade_produto
,1 * 1000 volume_embalagem
,case when p.integracao_ativa = 1 then 'A' else 'I' end status_produto
,to_char(m.data_alteracao,'YYYYMMDD') data_cadastro
from varko_ven.produto_lumetra p
,varko_fis.empresa e
,varko_ven.produto pr
,varko_mat.material m
,varko_mat.familia fm
,varko_mat.unidade_medida un
,varko_mat.fornecedor f
where p.codigo_empresa = e.codigo_empresa
and p.sequencial_produto = pr.sequencial_produto
and e.integracao_lumetra_fornec = f.codigo_fornecedor
and pr.codigo_material = m.codigo_material
and m.codigo_familia = fm.codigo_familia
and un.codigo_unidade_medida = pr.codigo_unidade_medida
and e.codigo_empresa = :codigo_empresa