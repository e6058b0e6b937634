// A program may give its own variables and types names the system has: they hide the system's.
type
  Single = record
    Value: Integer;
  end;
var word: String;
var s: Single;
begin
  word := 'w';
  s.Value := 3;
  PrintLn(word + IntToStr(s.Value));   // expect: w3
end
