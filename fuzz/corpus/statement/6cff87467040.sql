insert into varko_ven.historico_lumetra
      (id_historico_lumetra, data_integracao, codigo_empresa, data_inicial, data_final,
       automatico, caminho_arquivos, mensagem_integracao)
values (:id_historico_lumetra, :data_integracao, :codigo_empresa, :data_inicial, :data_final,
        :automatico, :caminho_arquivos, :mensagem_integracao)