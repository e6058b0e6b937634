// fpc: skip
// Strings are Unicode: length in characters, case rules of the locale for the Ansi routines.
var s: String;
begin
  s := 'Привет, мир';
  PrintLn(IntToStr(Length(s)) + ' ' + s[1] + ' ' + Copy(s, 9, 3));  // expect: 11 П мир
  PrintLn(AnsiUpperCase(s) + ' ' + AnsiLowerCase('ЁЖ'));        // expect: ПРИВЕТ, МИР ёж
  PrintLn(UpperCase('abc где'));                                  // expect: ABC где
  if AnsiCompareText('ёлка', 'ЁЛКА') = 0 then PrintLn('same');    // expect: same
  PrintLn(IntToStr(Ord(s[2])));                                   // expect: 1088
end
