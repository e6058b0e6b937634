// s := s + ...: the right side is evaluated before s changes; a part that raises leaves s as it was.
var s, g: String;
function Touch: String;
begin
  g := 'zz';
  Result := '!';
end;
begin
  s := 'ab';
  s := s + '-' + UpperCase(s);
  PrintLn(s);                          // expect: ab-AB
  s := 'a';
  s := s + 'c' + s;
  PrintLn(s);                          // expect: aca
  s := 'q';
  s := s + s;
  PrintLn(s);                          // expect: qq
  // one part is appended to what the variable holds once the part is evaluated
  g := 'g';
  g := g + Touch;
  PrintLn(g);                          // expect: zz!
  // with more parts the left operand is the value from before them
  g := 'g';
  g := g + '-' + Touch + g;
  PrintLn(g);                          // expect: g-!zz
  s := 'x';
  try
    s := s + 'y' + IntToStr(StrToInt('q'));
  except
    on E: Exception do PrintLn(E.ClassName);   // expect: EConvertError
  end;
  PrintLn(s);                          // expect: x
  try
    s := s + IntToStr(StrToInt('q'));
  except
    PrintLn('raised');                 // expect: raised
  end;
  PrintLn(s);                          // expect: x
  s := '';
  s := s + 'c' + Chr(100) + 'e';
  PrintLn(s);                          // expect: cde
end
