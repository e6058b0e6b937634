// fpc: skip (Assert is compiled in here; CurrToStr and StrToTime use the program's settings)
// Assert raises EAssertionFailed with its message; Sleep returns; CurrToStr keeps four decimals.
var d, t: TDateTime;
begin
  try
    Assert(1 = 1, 'fine');
    Assert(1 = 2, 'one is not two');
  except
    on E: Exception do PrintLn(E.ClassName + ': ' + E.Message);  // expect: EAssertionFailed: one is not two
  end;
  Sleep(1);
  PrintLn(CurrToStr(2.5) + ' ' + CurrToStr(1.23456));   // expect: 2,5 1,2346
  t := StrToTime('13:45:30');
  PrintLn(FormatDateTime('hh:nn:ss', t));               // expect: 13:45:30
  if TryStrToDate('31.12.2023', d) then PrintLn(DateToStr(d));  // expect: 31.12.2023
  if not TryStrToDate('31.13.2023', d) then PrintLn('bad date');  // expect: bad date
end
