// String lists: objects beside the items (kept through sorting), values by index, the
// delimiter (strict or not), the name-value separator, sorted lists and duplicates.
type
  TTag = class
    N: Integer;
  end;
var
  sl: TStringList;
  t: TTag;
  i: Integer;
  line: String;
begin
  sl := TStringList.Create;
  for i := 1 to 3 do begin
    t := TTag.Create;
    t.N := i * 10;
    sl.AddObject('item' + IntToStr(4 - i), t);
  end;
  sl.Sort;
  line := '';
  for i := 0 to sl.Count - 1 do line := line + sl[i] + '=' + IntToStr(TTag(sl.Objects[i]).N) + ' ';
  PrintLn(line);                                      // expect: item1=30 item2=20 item3=10 
  for i := 0 to sl.Count - 1 do sl.Objects[i].Free;
  sl.Clear;
  sl.Add('a=1');
  sl.Add('b=2');
  PrintLn(sl.ValueFromIndex[1] + ' ' + sl.Names[0] + ' ' + IntToStr(sl.IndexOfName('b')));  // expect: 2 a 1
  sl.ValueFromIndex[0] := 'x';
  PrintLn(sl[0]);                                     // expect: a=x
  sl.Clear;
  sl.NameValueSeparator := ':';
  sl.Add('k:v');
  PrintLn(sl.Values['k'] + ' ' + sl.Names[0]);        // expect: v k
  sl.Clear;
  sl.Delimiter := ';';
  sl.DelimitedText := 'a b;c;"d;e"';
  PrintLn(IntToStr(sl.Count) + ' ' + sl[0] + '|' + sl[1] + '|' + sl[2] + '|' + sl[3]);  // expect: 4 a|b|c|d;e
  sl.StrictDelimiter := True;
  sl.DelimitedText := 'a b;c;"d;e"';
  PrintLn(IntToStr(sl.Count) + ' ' + sl[0] + '|' + sl[1] + '|' + sl[2]);  // expect: 3 a b|c|d;e
  PrintLn(sl.DelimitedText);                          // expect: a b;c;"d;e"
  sl.StrictDelimiter := False;
  PrintLn(sl.DelimitedText);                          // expect: "a b";c;"d;e"
  sl.Clear;
  sl.Sorted := True;
  sl.Duplicates := dupIgnore;
  sl.Add('b');
  sl.Add('a');
  sl.Add('b');
  PrintLn(IntToStr(sl.Count) + ' ' + sl[0] + sl[1]); // expect: 2 ab
  sl.Free;
end
