SELECT varko_ven.sq_historico_lumetra.NEXTVAL SEQUENCIAL FROM DUAL
