// Strings: copies on write, Copy and MidStr with starts before the first character, Pos,
// SetLength, Trim of control characters, comparisons, StrToInt of signs, blanks and $hex.
var s, t: String;
var i: Integer;
begin
  s := 'hello';
  t := s;
  s[1] := 'J';
  PrintLn(s + ' ' + t);
  PrintLn(Copy(s, 0, 2) + '|' + Copy(s, 4, 100) + '|' + Copy(s, 10, 1) + '|' + Copy(s, 2, -1) + '|' + Copy(s, -3, 5) + '|' + MidStr(s, 0, 3));
  i := Pos('l', s); PrintLn(IntToStr(i));
  s := ''; for i := 1 to 3 do s := s + IntToStr(i) + ','; PrintLn(s);
  SetLength(s, Length(s) - 1); PrintLn(s);
  PrintLn(StringOfChar('-', 3) + QuotedStr('') + Trim(#9' x '#13#10));
  PrintLn(IntToStr(CompareStr('B', 'a')) + ' ' + IntToStr(CompareText('b', 'A')));
  PrintLn(IntToStr(Ord(s[1])) + ' ' + s[Length(s)]);
  PrintLn(IntToStr(StrToInt('-12') + StrToInt(' 3')) + IntToStr(StrToInt('$1F')));
end
// expect: Jello hello
// expect: Je|lo|||Jello|Jel
// expect: 3
// expect: 1,2,3,
// expect: 1,2,3
// expect: ---''x
// expect: -31 1
// expect: 49 3
// expect: -931
