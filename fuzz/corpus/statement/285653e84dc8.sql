begin
  null;
  app.pkg.remember(:v || 'x');
end;