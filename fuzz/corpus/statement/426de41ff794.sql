select 'V' tipo_registro
,varko.so_numero(e.cgc) cnpj_empresa
,varko.so_numero(f.cgc) cnpj_fornecedor
,nvl((select pean.codigo_ean
from varko_ven.produto_ean pean
where pean.sequencial_produto = pr.sequencial_produto
and pean.codigo_empresa = e.codigo_empresa
and pean.padrao in('13','14')
and rownum = 1),pro.codigo_produto) numero_cod_barras
,null numero_lote
,null validade_lote
,(case when varko_mat.estoque_atual_almoxarifado(pro.codigo_material, p.almoxarifado_padrao, :Data_inicial-1) < 0 then 0
else varko_mat.estoque_atual_almoxarifado(pro.codigo_material, p.almoxarifado_padrao, :Data_inicial-1)end)*1000 quantidade_estoque
,'H' tipo_estoque
,to_char(:Data_inicial,'YYYYMMDD') data_estoque
from varko_fis.empresa e
,varko_mat.fornecedor f
,varko_ven.parametros p
,varko_ven.produto_lumetra pr
,varko_ven.produto pro
where e.codigo_empresa = :codigo_empresa
and e.integracao_lumetra_fornec = f.codigo_fornecedor
and e.codigo_empresa = p.codigo_empresa
and e.codigo_empresa = pr.codigo_empresa
and pr.sequencial_produto = pro.sequencial_produto
order by e.codigo_empresa