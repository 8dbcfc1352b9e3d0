Select 'E' registro
  from varko.config_varko