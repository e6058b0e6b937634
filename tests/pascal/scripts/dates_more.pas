// More date functions: the ISO day of the week, day of the year, days in the month, stepping
// by years, hours, minutes and seconds, and the parts of the time of day.
var d: TDateTime;
begin
  FormatSettings.DateSeparator := '-';
  d := EncodeDateTime(2024, 3, 4, 13, 45, 30, 250);
  PrintLn(IntToStr(DayOfTheWeek(d)) + ' ' + IntToStr(DayOfWeek(d)) + ' ' + IntToStr(DayOfTheYear(d)));  // expect: 1 2 64
  PrintLn(IntToStr(DaysInMonth(EncodeDate(2024, 2, 10))) + ' ' + IntToStr(DaysInMonth(EncodeDate(2023, 2, 10))));  // expect: 29 28
  PrintLn(FormatDateTime('yyyy-mm-dd hh:nn', IncYear(EncodeDate(2024, 2, 29), 1)));   // expect: 2025-02-28 00:00
  PrintLn(FormatDateTime('yyyy-mm-dd hh:nn:ss', IncHour(d, 12)));                     // expect: 2024-03-05 01:45:30
  PrintLn(FormatDateTime('hh:nn:ss', IncMinute(d, -50)) + ' ' + FormatDateTime('hh:nn:ss', IncSecond(d, 45)));  // expect: 12:55:30 13:46:15
  PrintLn(IntToStr(HourOf(d)) + ' ' + IntToStr(MinuteOf(d)) + ' ' + IntToStr(SecondOf(d)) + ' ' + IntToStr(MilliSecondOf(d)));  // expect: 13 45 30 250
  PrintLn(FormatDateTime('yyyy-mm-dd hh:nn', DateOf(d)) + ' ' + FormatDateTime('hh:nn', TimeOf(d)));  // expect: 2024-03-04 00:00 13:45
end
