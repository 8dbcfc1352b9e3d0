select t.*
from (
select 'V' tipo_registro
,varko.so_numero(e.cgc) cnpj_empresa
,varko.so_numero(f.cgc) cnpj_fornecedor
,nvl((select pean.codigo_ean
from varko_ven.produto_ean pean
where pean.sequencial_produto = pr.sequencial_produto
and pean.codigo_empresa = e.codigo_empresa
and pean.padrao in ('13','14')
and rownum = 1),pro.codigo_produto) numero_cod_barras
,null numero_lote
,null validade_lote
,inf.quantidade * 1000 quantidade_vendida
,trunc(inf.total_item,2)*100 valor_total_item
,'BRL' moeda
,nf.numero_documento
,to_char(pd.data_faturamento,'YYYYMMDD') data_faturamento
,case when nf.situacao = 'C' then 'C'
when c.operacao = 'O' then 'T'
else c.operacao end tipo_transacao
,trunc(inf.cfop) cfop
,case when c.tipo_pessoa = 'F' then 1 else 2 end identificado_pdv
,varko.so_numero(c.cgc) cnpj_cliente
,c.razao_social
,nf.cep_dest
,null classificacao_pdv
,substr(r.codigo_representante||'-'||r.razao_social,1,60) representante
,null campo_livre1
,null campo_iivre2
from varko_fis.empresa e
,varko_mat.fornecedor f
,varko_ven.parametros p
,varko_ven.produto_lumetra pr
,varko_ven.produto pro
,varko_nfe.nota_fiscal nf
,varko_nfe.item_nota inf
,varko_mat.nota_saida ns
,varko_ven.pedido pd
,varko_fin.cliente c
,varko_ven.categoria_pedido c
,varko_fin.representante r
where e.codigo_empresa = :codigo_empresa
and e.integracao_lumetra_fornec = f.codigo_fornecedor
and e.codigo_empresa = p.codigo_empresa
and e.codigo_empresa = pr.codigo_empresa
and pr.sequencial_produto = pro.sequencial_produto
and nf.codigo_empresa = e.codigo_empresa
and nf.id_nota_fiscal = ns.id_nota_fiscal
and ns.codigo_cliente = c.codigo_cliente
and ns.sequencial_categoria_pedido = c.sequencial_categoria_pedido
and ns.sequencial_pedido = pd.sequencial_pedido
and pd.codigo_representante = r.codigo_representante
and c.operacao in ('V','B','O')
and nf.data_emissao between :data_inicial and :data_final
and nf.id_nota_fiscal = inf.id_nota_fiscal
and inf.codigo_produto = pro.codigo_produto
and nf.situacao in ('A','C')
union all
select 'V' tipo_registro
,varko.so_numero(e.cgc) cnpj_empresa
,varko.so_numero(f.cgc) cnpj_fornecedor
,nvl((select pean.codigo_ean
from varko_ven.produto_ean pean
where pean.sequencial_produto = pr.sequencial_produto
and pean.codigo_empresa = e.codigo_empresa
and pean.padrao in ('13','14')
and rownum = 1),pro.codigo_produto) numero_cod_barras
,null numero_lote
,null validade_lote
,inf.quantidade * 1000 quantidade_vendida
,trunc(inf.total_item,2)*100 valor_total_item
,'BRL' moeda
,nf.numero_documento
,to_char(nf.data_emissao,'YYYYMMDD') data_faturamento
,'DV' tipo_transacao
,trunc(inf.cfop) cfop
,case when c.tipo_pessoa = 'F' then 1 else 2 end identificado_pdv
,varko.so_numero(c.cgc) cnpj_cliente
,c.razao_social
,nf.cep_dest
,null classificacao_pdv
,max(substr(r.codigo_representante||'-'||r.razao_social,1,60)) representante
,null campo_livre1
,null campo_iivre2
from varko_fis.empresa e
,varko_mat.fornecedor f
,varko_ven.parametros p
,varko_ven.produto_lumetra pr
,varko_ven.produto pro
,varko_nfe.nota_fiscal nf
,varko_nfe.item_nota inf
,varko_mat.nota_entrada ne
,varko_ven.boletim_ocorrencia_dev bo
,varko_ven.pedido pd
,varko_fin.cliente c
,varko_mat.categoria_nota_entrada ct
,varko_fin.representante r
where e.codigo_empresa = :codigo_empresa
and e.integracao_lumetra_fornec = f.codigo_fornecedor
and e.codigo_empresa = p.codigo_empresa
and e.codigo_empresa = pr.codigo_empresa
and pr.sequencial_produto = pro.sequencial_produto
and nf.codigo_empresa = e.codigo_empresa
and nf.id_nota_fiscal = ne.id_nota_fiscal
and ne.codigo_cliente = c.codigo_cliente
and ne.sequencial_categoria_entrada = ct.sequencial_categoria_entrada
and bo.sequencial_nota_entrada = ne.sequencial_nota_entrada
and bo.sequencial_pedido = pd.sequencial_pedido
and pd.codigo_representante = r.codigo_representante
and nf.data_emissao between :data_inicial and :data_final
and nf.id_nota_fiscal = inf.id_nota_fiscal
and inf.codigo_produto = pro.codigo_produto
and nf.situacao = 'A'
group by e.cgc
,f.cgc
,pro.codigo_produto
,pr.sequencial_produto
,inf.quantidade
,inf.total_item
,nf.numero_documento
,nf.data_emissao
,inf.cfop
,c.tipo_pessoa
,c.cgc
,c.razao_social
,nf.cep_dest
,e.codigo_empresa
) t order by data_faturamento, numero_documento