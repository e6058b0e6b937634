// String routines, indexing, copy-on-write.
var s, t: String;
var i: Integer;

begin
  s := 'Hello, World';
  PrintLn(IntToStr(Length(s)) + ' ' + s[1] + s[Length(s)]);  // expect: 12 Hd
  PrintLn(Copy(s, 1, 5) + '|' + Copy(s, 8, 100) + '|' + Copy(s, 20, 2) + '|');  // expect: Hello|World||
  PrintLn(IntToStr(Pos('World', s)) + ' ' + IntToStr(Pos('xyz', s)));  // expect: 8 0
  PrintLn(UpperCase(s) + ' ' + LowerCase(s));  // expect: HELLO, WORLD hello, world
  t := s;
  t[1] := 'J';
  PrintLn(s + ' / ' + t);                      // expect: Hello, World / Jello, World
  Delete(t, 1, 7);
  PrintLn(t);                                  // expect: World
  Insert('Big ', t, 1);
  PrintLn(t);                                  // expect: Big World
  PrintLn('[' + Trim('  x y  ') + '][' + TrimLeft('  x ') + '][' + TrimRight(' x  ') + ']');  // expect: [x y][x ][ x]
  PrintLn(QuotedStr('it''s'));                 // expect: 'it''s'
  PrintLn(StringOfChar('-', 5));               // expect: -----
  PrintLn(IntToStr(CompareText('abc', 'ABC')) + ' ' + IntToStr(Ord(CompareStr('a', 'b') < 0))); // expect: 0 1
  PrintLn(LeftStr(s, 2) + RightStr(s, 2) + MidStr(s, 3, 2));  // expect: Heldll
  PrintLn(IntToStr(StrToInt('123') + 1) + ' ' + IntToStr(StrToIntDef('x', -1)));  // expect: 124 -1
  s := '';
  for i := 1 to 5 do s := s + IntToStr(i) + ',';
  PrintLn(s);                                  // expect: 1,2,3,4,5,
  SetLength(s, 3);
  PrintLn(s + '|');                            // expect: 1,2|
  if 'abc' < 'abd' then PrintLn('less');       // expect: less
  PrintLn(Format('%d-%s-%5d-%-3s|%x', [42, 'a', 7, 'b', 255]));  // expect: 42-a-    7-b  |FF
  PrintLn(StringReplace('a-b-c', '-', '+', [rfReplaceAll]) + ' ' + StringReplace('a-b-c', '-', '+', []) + ' ' + StringReplace('xAx', 'a', '_', [rfReplaceAll, rfIgnoreCase]));  // expect: a+b+c a+b-c x_x
  PrintLn('tab'#9'end' + #65);                 // expect: tab	endA
end
