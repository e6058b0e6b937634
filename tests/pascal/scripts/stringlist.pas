// fpc: skip
// TStringList and TList of the Classes unit.
uses Classes;
type TItem = class
  N: Integer;
end;
var sl: TStringList;
var l: TList;
var i, at: Integer;
var it: TItem;
begin
  sl := TStringList.Create;
  sl.Add('pear');
  sl.Add('apple');
  sl.Add('fig');
  PrintLn(IntToStr(sl.Count) + ' ' + sl[0] + ' ' + sl.Strings[2]);  // expect: 3 pear fig
  sl.Sort;
  PrintLn(sl.CommaText);                      // expect: apple,fig,pear
  PrintLn(IntToStr(sl.IndexOf('FIG')));       // expect: 1
  sl.Sorted := True;
  sl.Add('banana');
  sl.Add('apple');
  PrintLn(sl.CommaText);                      // expect: apple,banana,fig,pear
  if sl.Find('fig', at) then PrintLn('found at ' + IntToStr(at));  // expect: found at 2
  sl.Sorted := False;
  sl.Insert(0, 'x y');
  sl.Delete(1);
  PrintLn(sl.CommaText);                      // expect: "x y",banana,fig,pear
  sl.Clear;
  sl.Values['a'] := '1';
  sl.Values['b'] := '2';
  sl.Values['a'] := '3';
  PrintLn(sl.Text + '|' + sl.Names[1] + sl.Values['b'] + IntToStr(sl.IndexOfName('b')));
  // expect: a=3
  // expect: b=2
  // expect: |b21
  sl.CommaText := 'one,"two, three",four';
  PrintLn(IntToStr(sl.Count) + sl[1]);        // expect: 3two, three
  sl.Free;
  l := TList.Create;
  for i := 1 to 3 do begin
    it := TItem.Create;
    it.N := i * 10;
    l.Add(it);
  end;
  PrintLn(IntToStr(l.Count) + ' ' + IntToStr(TItem(l[1]).N) + ' ' + IntToStr((l.Items[2] as TItem).N));  // expect: 3 20 30
  l.Delete(0);
  PrintLn(IntToStr(TItem(l[0]).N));           // expect: 20
  sl := TStringList.Create;
  sl[5] := 'x';  // expect runtime error: List index out of bounds (5)
end
