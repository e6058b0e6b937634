// String lists: Assign and AddStrings copy items with their objects, Move shifts one item.
var sl, other: TStringList;
begin
  sl := TStringList.Create;
  other := TStringList.Create;
  try
    sl.Text := 'one' + sLineBreak + 'two' + sLineBreak + 'three';
    other.Add('old');
    other.Assign(sl);
    PrintLn(IntToStr(other.Count) + ' ' + other.CommaText);   // expect: 3 one,two,three
    other.AddStrings(sl);
    PrintLn(IntToStr(other.Count) + ' ' + other.CommaText);   // expect: 6 one,two,three,one,two,three
    sl.AddObject('x', other);
    sl.Move(3, 0);
    PrintLn(sl.CommaText + ' ' + IntToStr(TStringList(sl.Objects[0]).Count));  // expect: x,one,two,three 6
    sl.Move(1, 3);
    PrintLn(sl.CommaText);                                     // expect: x,two,three,one
    other.Assign(other);
    PrintLn(IntToStr(other.Count));                            // expect: 0
  finally
    other.Free;
    sl.Free;
  end;
end
