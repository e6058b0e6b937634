// FormatSettings and the older global names change the separators the conversions use.
var c: Char;
begin
  FormatSettings.DecimalSeparator := '.';
  FormatSettings.ThousandSeparator := ' ';
  c := FormatSettings.DecimalSeparator;
  PrintLn(c + ' ' + FloatToStr(2.5) + ' ' + FormatFloat('#,##0.00', 1234.5) + ' ' + FloatToStr(StrToFloat('0.25')));  // expect: . 2.5 1 234.50 0.25
  DecimalSeparator := ',';
  PrintLn(FloatToStr(2.5) + ' ' + FormatSettings.DecimalSeparator);  // expect: 2,5 ,
  FormatSettings.DateSeparator := '/';
  PrintLn(DateSeparator);  // expect: /
end
