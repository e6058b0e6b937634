// Val: the number in a string, Code 0 or the position of the first character that does not fit;
// Str: an integer as text.
var i, code: Integer;
var f: Double;
var s: String;
begin
  Val('123', i, code); PrintLn(IntToStr(i) + ' ' + IntToStr(code));          // expect: 123 0
  Val('-45', i, code); PrintLn(IntToStr(i) + ' ' + IntToStr(code));          // expect: -45 0
  Val('12a', i, code); PrintLn(IntToStr(code));                              // expect: 3
  Val('', i, code); PrintLn(IntToStr(code));                                 // expect: 1
  Val('$FF', i, code); PrintLn(IntToStr(i) + ' ' + IntToStr(code));          // expect: 255 0
  Val('99999999999999999999', i, code); PrintLn(IntToStr(code));             // expect: 19
  Val('2.5', f, code); PrintLn(IntToStr(Round(f * 10)) + ' ' + IntToStr(code));  // expect: 25 0
  Val('1e3', f, code); PrintLn(IntToStr(Round(f)) + ' ' + IntToStr(code));   // expect: 1000 0
  Val('2.5x', f, code); PrintLn(IntToStr(code));                             // expect: 4
  Val('abc', f, code); PrintLn(IntToStr(code));                              // expect: 1
  Str(-17, s);
  PrintLn(s);                                                                // expect: -17
end
