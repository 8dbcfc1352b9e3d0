select e.codigo_empresa
      ,e.integracao_lumetra_caminho
      ,LPAD(E.CODIGO_EMPRESA,2,0)||'_ACC_'||'CADPROD_'||to_char(:data_final,'YYYYMMDD')||'.txt' nome_arquivo_produtos
      ,LPAD(E.CODIGO_EMPRESA,2,0)||'_ACC_'||'CADSITE_'||to_char(:data_final,'YYYYMMDD')||'.txt' nome_arquivo_cds
      ,LPAD(E.CODIGO_EMPRESA,2,0)||'_ACC_'||'POSESTQ_'||to_char(:data_final,'YYYYMMDD')||'.txt' nome_arquivo_estoque
      ,LPAD(E.CODIGO_EMPRESA,2,0)||'_ACC_'||'SELLOUT_'||to_char(:data_final,'YYYYMMDD')||'.txt' nome_arquivo_vendas
      ,LPAD(E.CODIGO_EMPRESA,2,0)||'_ACC_'||'SELLOUTALL_'||to_char(:data_final,'YYYYMMDD')||'.txt' nome_arquivo_vendas_resumo
      ,LPAD(E.CODIGO_EMPRESA,2,0)||'_ACC_'||'PDVS_'||to_char(:data_final,'YYYYMMDD')||'.txt' nome_arquivo_clientes
  from varko_fis.empresa e
 where exists (select 1 from varko_ven.produto_lumetra pn
                where pn.codigo_empresa = e.codigo_empresa)
  and e.codigo_empresa =  decode(:codigo_empresa,0,e.codigo_empresa, :codigo_empresa)
order by e.codigo_empresa