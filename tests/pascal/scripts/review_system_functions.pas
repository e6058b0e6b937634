// System functions of strings, formats, dates and maths with the settings' separators
// (decimal ',', date '.', thousands a no-break space).
// fpc: skip (other separators there)
var s: String;
var d: TDateTime;
var y, mo, da, h, mi, se, ms: Word;
begin
  PrintLn(IntToStr(StrToInt('42') + StrToIntDef('x', 5)) + ' ' + IntToHex(255, 4) + ' ' + Chr(65) + IntToStr(Ord('a')));
  // expect: 47 00FF A97
  PrintLn(FloatToStr(StrToFloat('2.5')) + ' ' + FloatToStr(StrToFloatDef('q', 1)));
  // expect: 2,5 1
  s := 'Hello World';
  PrintLn(Copy(s, 7, 5) + '|' + LeftStr(s, 2) + '|' + RightStr(s, 3) + '|' + MidStr(s, 2, 3) + '|' + IntToStr(Pos('World', s)) + IntToStr(Length(s)));
  // expect: World|He|rld|ell|711
  Delete(s, 1, 6); Insert('X', s, 2); PrintLn(s);
  // expect: WXorld
  SetLength(s, 3); PrintLn(s + '|' + UpperCase(s) + LowerCase(s) + AnsiUpperCase('äb') + AnsiLowerCase('ÄB'));
  // expect: WXo|WXOwxoÄBäb
  PrintLn('[' + Trim('  a ') + '][' + TrimLeft(' a ') + '][' + TrimRight(' a ') + ']');
  // expect: [a][a ][ a]
  PrintLn(IntToStr(CompareText('abc', 'ABD')) + ' ' + IntToStr(CompareStr('a', 'a')) + ' ' + QuotedStr('it''s') + ' ' + StringOfChar('*', 3));
  // expect: -1 0 'it''s' ***
  PrintLn(Format('%d|%5d|%-5s|%s|%.2f|%x|%8.3f|%e|%g|%%|%u|%03d', [42, 7, 'ab', 'str', 3.14159, 255, 2.5, 1234.5, 0.5, 9, 5]));
  // expect: 42|    7|ab   |str|3,14|FF|   2,500|1,23450000000000E+003|0,5|%|9|  5
  PrintLn(Format('%n|%m|%s|%.1n', [1234567.891, 12.5, 'z', -1234.56]));
  // expect: 1 234 567,89|12,50|z|-1 234,6
  d := EncodeDate(2024, 2, 29) + EncodeTime(13, 45, 30, 0);
  PrintLn(FormatDateTime('yyyy-mm-dd hh:nn:ss', d) + ' ' + FormatDateTime('dd/mm/yy ddd dddd mmm mmmm', d) + ' ' + FormatDateTime('d.m.yyyy h:n:s am/pm', d));
  // expect: 2024-02-29 13:45:30 29.02.24 Thu Thursday Feb February 29.2.2024 1:45:30 pm
  DecodeDate(d, y, mo, da); DecodeTime(d, h, mi, se, ms);
  PrintLn(IntToStr(y) + IntToStr(mo) + IntToStr(da) + ' ' + IntToStr(h) + IntToStr(mi) + IntToStr(se) + IntToStr(ms));
  // expect: 2024229 1345300
  PrintLn(IntToStr(DayOfWeek(d)) + ' ' + BoolToStr(IsLeapYear(2024), True) + BoolToStr(IsLeapYear(1900), True));
  // expect: 5 TrueFalse
  PrintLn(FormatDateTime('yyyy-mm-dd', IncMonth(EncodeDate(2024, 1, 31), 1)) + ' ' + FormatDateTime('yyyy-mm-dd', IncMonth(EncodeDate(2024, 3, 31), -13)));
  // expect: 2024-02-29 2023-02-28
  PrintLn(DateToStr(EncodeDate(2024, 5, 6)) + ' ' + TimeToStr(EncodeTime(1, 2, 3, 0)) + ' ' + DateTimeToStr(d));
  // expect: 06.05.2024 1:02:03 29.02.2024 13:45:30
  PrintLn(FormatDateTime('yyyy-mm-dd', StrToDate(DateToStr(EncodeDate(2023, 12, 1)))) + ' ' + FormatDateTime('yyyy-mm-dd hh:nn', StrToDateTime(DateTimeToStr(d))));
  // expect: 2023-12-01 2024-02-29 13:45
  PrintLn(IntToStr(Abs(-3)) + FloatToStr(Abs(-2.5)) + IntToStr(Sqr(4)) + FloatToStr(Sqrt(16)) + FloatToStr(Exp(0)) + FloatToStr(Ln(1)) + FloatToStr(Log10(1000)) + FloatToStr(Power(2, 10)));
  // expect: 32,51641031024
  PrintLn(FloatToStr(Sin(0)) + FloatToStr(Cos(0)) + FloatToStr(Tan(0)) + FloatToStr(ArcTan(0)) + FloatToStr(Int(3.7)) + FloatToStr(Frac(2.5)) + IntToStr(Trunc(-3.7)) + IntToStr(Round(2.5)) + IntToStr(Round(3.5)) + IntToStr(Round(-2.6)));
  // expect: 010030,5-324-3
  PrintLn(IntToStr(Min(3, 4)) + IntToStr(Max(3, 4)) + FloatToStr(Min(1.5, 2)) + ' ' + FloatToStr(Pi));
  // expect: 341,5 3,14159265358979
  PrintLn(IntToStr(Succ(4)) + IntToStr(Pred(4)) + IntToStr(Low(Integer) div 1000000000000) + Chr(Succ(Ord('a'))));
  // expect: 53-9223372b
end;
begin
  PrintLn(Format('%e|%.3e|%e|%10.2e', [1234.5, 0.000123, -5.0, 7.0]));
  // expect: 1,23450000000000E+003|1,23E-004|-5,00000000000000E+000|  7,0E+000
end
