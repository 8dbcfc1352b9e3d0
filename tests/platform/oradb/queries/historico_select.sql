select * 
  from varko_ven.historico_lumetra
