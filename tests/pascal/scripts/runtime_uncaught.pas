// fpc: skip
type EMine = class(Exception);
begin
  try
    raise EMine.Create('inner');  // expect runtime error: inner
  finally
    PrintLn('cleanup');  // expect: cleanup
  end;
  PrintLn('never');
end
