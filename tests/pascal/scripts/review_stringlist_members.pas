// TStringList and TList members as scripts use them; string-list failures are EStringListError.
// fpc: skip (its index message reads otherwise)
var L: TStringList;
var i: Integer;
var Li: TList;
begin
  L := TStringList.Create;
  L.Add('b=2'); L.Add('a=1'); L.Insert(0, 'c=3');
  PrintLn(IntToStr(L.Count) + ' ' + L[0] + ' ' + L.Strings[1] + ' ' + IntToStr(L.IndexOf('a=1')) + ' ' + IntToStr(L.IndexOfName('b')));
  // expect: 3 c=3 b=2 2 1
  PrintLn(L.Names[2] + ' ' + L.Values['b'] + ' ' + L.CommaText);
  // expect: a 2 c=3,b=2,a=1
  L.Values['d'] := '4'; L.Values['a'] := '9';
  L.Sort; PrintLn(L.CommaText);
  // expect: a=9,b=2,c=3,d=4
  L.Delete(0); PrintLn(L.Text);
  // expect: b=2
  // expect: c=3
  // expect: d=4
  // expect: 
  L[0] := 'x y'; PrintLn(L.CommaText);
  // expect: "x y",c=3,d=4
  L.CommaText := 'p,"q r",s'; PrintLn(IntToStr(L.Count) + L[1]);
  // expect: 3q r
  L.Clear; L.Sorted := True; L.Duplicates := dupIgnore; L.Add('z'); L.Add('m'); L.Add('z');
  PrintLn(L.CommaText + ' ' + IntToStr(L.Count));
  // expect: m,z 2
  if L.Find('m', i) then PrintLn('found ' + IntToStr(i));
  // expect: found 0
  if not L.Find('n', i) then PrintLn('not found ' + IntToStr(i));
  // expect: not found 1
  L.Sorted := False; L.Duplicates := dupAccept;
  L.Text := 'one' + #13#10 + 'two' + #10 + 'three';
  PrintLn(IntToStr(L.Count) + L[2]);
  // expect: 3three
  L.Sorted := True; L.Duplicates := dupError;
  try L.Add('one'); except on E: Exception do PrintLn(E.ClassName + ': ' + E.Message); end;
  // expect: EStringListError: String list does not allow duplicates
  try PrintLn(L[10]); except on E: Exception do PrintLn(E.ClassName + ': ' + E.Message); end;
  // expect: EStringListError: List index out of bounds (10)
  L.Free;
  Li := TList.Create;
  Li.Add(TStringList.Create); Li.Add(nil);
  PrintLn(IntToStr(Li.Count) + ' ' + IntToStr(Li.IndexOf(nil)));
  // expect: 2 1
  TStringList(Li[0]).Add('q'); PrintLn(TStringList(Li.Items[0]).Text);
  // expect: q
  // expect: 
  Li.Delete(1); PrintLn(IntToStr(Li.Count));
  // expect: 1
  Li.Free;
end
