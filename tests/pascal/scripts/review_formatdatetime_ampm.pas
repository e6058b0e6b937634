// am/pm and a/p put the hours on the 12-hour clock, shown in the case written.
var d: TDateTime;
begin
  d := EncodeDate(2024, 2, 29) + EncodeTime(13, 45, 30, 0);
  PrintLn(FormatDateTime('h:nn am/pm|hh:nn AM/PM|h a/p|yyyy-mm-dd hh:nn:ss', d));
  // expect: 1:45 pm|01:45 PM|1 p|2024-02-29 01:45:30
  PrintLn(FormatDateTime('h:nn am/pm|h:nn AM/PM', EncodeTime(0, 5, 0, 0)));
  // expect: 12:05 am|12:05 AM
  PrintLn(FormatDateTime('h:nn am/pm', EncodeTime(12, 5, 0, 0)));
  // expect: 12:05 pm
end
