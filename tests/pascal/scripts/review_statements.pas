// Statements: case with lists, ranges, strings and else; for to/downto with break and continue;
// while, repeat; short-circuit and/or; div mod and or xor not shl shr.
// fpc: skip (case over strings, the decimal comma)
var i, n: Integer;
var s: String;
var b: Boolean;
function T(v: Boolean; const tag: String): Boolean;
begin
  Print(tag); Result := v;
end;
begin
  for i := 1 to 12 do begin
    case i of
      1, 2: s := 'a';
      3..5: s := 'b';
      6, 8..9: s := 'c';
    else
      s := 'z';
    end;
    Print(s);
  end;
  PrintLn('');
  s := 'two';
  case s of 'one': PrintLn('1'); 'two', 'deux': PrintLn('2'); else PrintLn('?'); end;
  n := 0;
  for i := 10 downto 1 do begin
    if i = 8 then Continue;
    if i = 3 then Break;
    n := n + i;
  end;
  PrintLn(IntToStr(n) + ' ' + IntToStr(i));
  i := 0; while i < 5 do Inc(i, 2); PrintLn(IntToStr(i));
  i := 0; repeat Inc(i); if i = 2 then Continue; until i >= 4; PrintLn(IntToStr(i));
  b := T(False, 'x') and T(True, 'y'); PrintLn('');
  b := T(True, 'x') or T(True, 'y'); PrintLn('');
  PrintLn(IntToStr(17 div 5) + ' ' + IntToStr(17 mod 5) + ' ' + IntToStr(-17 div 5) + ' ' + IntToStr(-17 mod 5));
  PrintLn(IntToStr(12 and 10) + ' ' + IntToStr(12 or 10) + ' ' + IntToStr(12 xor 10) + ' ' + IntToStr(not 0) + ' ' + IntToStr(1 shl 4) + ' ' + IntToStr(256 shr 2));
  PrintLn(BoolToStr(not b, True) + ' ' + BoolToStr(True xor False, True));
  if (1 < 2) and not (3 > 4) then PrintLn('ok');
  PrintLn(FloatToStr(7 / 2));
  i := 5; Dec(i); Dec(i, 2); PrintLn(IntToStr(i));
end
// expect: aabbbczcczzz
// expect: 2
// expect: 41 3
// expect: 6
// expect: 4
// expect: x
// expect: x
// expect: 3 2 -3 -2
// expect: 8 14 6 -1 16 64
// expect: False True
// expect: ok
// expect: 3,5
// expect: 2
