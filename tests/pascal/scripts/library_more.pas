// Conversions that report failure instead of raising, PosEx, IfThen, CurrToStr, and the date
// helpers: parts of a date, whole days between, month starts and ends, date and time together.
var
  i: Integer;
  f: Float;
  d, t: TDateTime;
  y, m, dd, h, n, s, ms: Word;
begin
  i := 7;
  if TryStrToInt('42', i) then PrintLn(IntToStr(i));          // expect: 42
  if not TryStrToInt('4x', i) then PrintLn(IntToStr(i));      // expect: 0
  if TryStrToInt('-5', i) then PrintLn(IntToStr(i)) else PrintLn('no');  // expect: -5
  if TryStrToFloat('x', f) then PrintLn('yes') else PrintLn('no');        // expect: no
  PrintLn(IntToStr(StrToIntDef('12', 0) + StrToIntDef('z', 5)));          // expect: 17
  PrintLn(IntToStr(PosEx('a', 'banana')) + ' ' + IntToStr(PosEx('a', 'banana', 3)) + ' ' + IntToStr(PosEx('a', 'banana', 7)) + ' ' + IntToStr(PosEx('q', 'banana', 1)));  // expect: 2 4 0 0
  PrintLn(IfThen(True, 'yes', 'no') + IfThen(False, 'yes', 'no') + '[' + IfThen(False, 'x') + ']');  // expect: yesno[]
  PrintLn(IntToStr(IfThen(1 > 2, 10, 20)));                   // expect: 20
  d := EncodeDate(2024, 2, 10);
  PrintLn(IntToStr(YearOf(d)) + ' ' + IntToStr(MonthOf(d)) + ' ' + IntToStr(DayOf(d)));  // expect: 2024 2 10
  PrintLn(IntToStr(DaysBetween(d, EncodeDate(2024, 3, 1))) + ' ' + IntToStr(DaysBetween(EncodeDate(2024, 3, 1), d)));  // expect: 20 20
  PrintLn(IntToStr(DaysBetween(EncodeDateTime(2024, 1, 1, 10, 0, 0, 0), EncodeDateTime(2024, 1, 2, 9, 0, 0, 0))));  // expect: 0
  PrintLn(IntToStr(DayOf(IncDay(d, 20))) + ' ' + IntToStr(DayOf(IncDay(d))) + ' ' + IntToStr(MonthOf(IncMonth(d, 11))));  // expect: 1 11 1
  PrintLn(IntToStr(DayOf(StartOfTheMonth(d))) + ' ' + IntToStr(DayOf(EndOfTheMonth(d))));  // expect: 1 29
  t := EndOfTheMonth(d);
  DecodeTime(t, h, n, s, ms);
  PrintLn(IntToStr(h) + ':' + IntToStr(n) + ':' + IntToStr(s) + '.' + IntToStr(ms));  // expect: 23:59:59.999
  t := EncodeDateTime(2023, 12, 31, 13, 45, 30, 250);
  DecodeDateTime(t, y, m, dd, h, n, s, ms);
  PrintLn(IntToStr(y) + ' ' + IntToStr(m) + ' ' + IntToStr(dd) + ' ' + IntToStr(h) + ' ' + IntToStr(n) + ' ' + IntToStr(s) + ' ' + IntToStr(ms));  // expect: 2023 12 31 13 45 30 250
end
