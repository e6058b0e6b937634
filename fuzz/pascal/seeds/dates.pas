// Dates as days since 1899-12-30.
var d: TDateTime;
var y, m, dd, h, n, s, ms: Word;

function Two(v: Integer): String;
begin
  Result := IntToStr(v);
  if v < 10 then Result := '0' + Result;
end;

begin
  d := EncodeDate(2024, 2, 29);
  PrintLn(IntToStr(Trunc(d)));                 // expect: 45351
  DecodeDate(d + 1, y, m, dd);
  PrintLn(IntToStr(y) + '-' + Two(m) + '-' + Two(dd));  // expect: 2024-03-01
  PrintLn(IntToStr(DayOfWeek(d)));             // expect: 5
  d := IncMonth(EncodeDate(2024, 1, 31), 1);
  DecodeDate(d, y, m, dd);
  PrintLn(IntToStr(m) + '/' + IntToStr(dd));   // expect: 2/29
  if IsLeapYear(2000) and not IsLeapYear(1900) then PrintLn('leap');  // expect: leap
  d := EncodeDate(2020, 5, 6) + EncodeTime(7, 8, 9, 10);
  DecodeTime(d, h, n, s, ms);
  PrintLn(IntToStr(h) + ':' + IntToStr(n) + ':' + IntToStr(s) + '.' + IntToStr(ms));  // expect: 7:8:9.10
  PrintLn(FormatDateTime('yyyy-mm-dd hh:nn:ss', d));  // expect: 2020-05-06 07:08:09
  PrintLn(FormatDateTime('d.m.yy', d));        // expect: 6.5.20
  if Trunc(Now) > 45000 then PrintLn('now');   // expect: now
end
