select 'H' tipo_registro
      ,e.cgc cnpj_distribuidor
      ,to_char(:data_inicial,'YYYYMMDD') data_inicial
      ,to_char(:data_final,'YYYYMMDD') data_final
  from varko_fis.empresa e
 where e.codigo_empresa = :codigo_empresa
   and e.utiliza_integracao_lumetra = 1
 order by e.codigo_empresa