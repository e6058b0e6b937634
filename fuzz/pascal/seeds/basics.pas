// Statements and integer arithmetic.
var i, j, s: Integer;
var b: Boolean;

function Classify(n: Integer): String;
begin
  case n of
    0: Result := 'zero';
    1, 2, 3: Result := 'small';
    4..9: Result := 'digit';
  else
    Result := 'big';
  end;
end;

begin
  s := 0;
  for i := 1 to 10 do s := s + i;
  PrintLn('sum ' + IntToStr(s));            // expect: sum 55
  s := 0;
  for i := 10 downto 1 do if i mod 2 = 0 then s := s + i;
  PrintLn('even ' + IntToStr(s));           // expect: even 30
  i := 0;
  while True do begin
    Inc(i);
    if i < 5 then Continue;
    if i > 7 then Break;
  end;
  PrintLn('while ' + IntToStr(i));          // expect: while 8
  j := 0;
  repeat Inc(j, 3) until j > 10;
  PrintLn('repeat ' + IntToStr(j));         // expect: repeat 12
  PrintLn(IntToStr(7 div 2) + ' ' + IntToStr(-7 div 2) + ' ' + IntToStr(7 mod 3) + ' ' + IntToStr(-7 mod 3)); // expect: 3 -3 1 -1
  PrintLn(IntToStr(5 and 3) + ' ' + IntToStr(5 or 3) + ' ' + IntToStr(5 xor 3) + ' ' + IntToStr(1 shl 10) + ' ' + IntToStr(1024 shr 3)); // expect: 1 7 6 1024 128
  b := (1 < 2) and not (2 < 1);
  if b then PrintLn('bool ok');             // expect: bool ok
  // short-circuit: the division never runs
  i := 0;
  if (i <> 0) and (10 div i > 1) then PrintLn('no') else PrintLn('short');  // expect: short
  PrintLn(Classify(0) + ' ' + Classify(2) + ' ' + Classify(7) + ' ' + Classify(70)); // expect: zero small digit big
  PrintLn(IntToStr(Abs(-5)) + ' ' + IntToStr(Sqr(4)) + ' ' + IntToStr(Max(3, 9)) + ' ' + IntToStr(Min(3, 9))); // expect: 5 16 9 3
  PrintLn(IntToStr(Trunc(7.9)) + ' ' + IntToStr(Round(7.5)) + ' ' + IntToStr(Round(-2.4)) + ' ' + IntToStr(Trunc(Sqrt(81.0)))); // expect: 7 8 -2 9
  PrintLn(IntToStr(Succ(4)) + ' ' + IntToStr(Pred(4)) + ' ' + IntToStr(Ord('A')) + ' ' + Chr(66)); // expect: 5 3 65 B
  PrintLn(IntToStr($FF) + ' ' + IntToHex(255, 4));  // expect: 255 00FF
end
