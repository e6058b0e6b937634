// Copy of dynamic arrays (0-based index, the count clipped); records in arrays are values,
// also when SetLength makes a new array while another variable holds the old one.
type TItem = record N: Integer; S: String; end;
type TInts = array of Integer;
var a, b: TInts;
var r, r2: array of TItem;
var i: Integer;
function Join(const x: TInts): String;
var k: Integer;
begin
  Result := '';
  for k := 0 to High(x) do Result := Result + IntToStr(x[k]) + ' ';
  Result := Result + '(' + IntToStr(Length(x)) + ')';
end;
begin
  SetLength(a, 5);
  for i := 0 to 4 do a[i] := i + 1;
  b := Copy(a, 1, 2); PrintLn(Join(b));
  b := Copy(a, 3); PrintLn(Join(b));
  b := Copy(a); b[0] := 9; PrintLn(Join(a) + ' ' + Join(b));
  b := Copy(a, -2, 2); PrintLn(Join(b));
  b := Copy(a, 4, 100); PrintLn(Join(b));
  b := Copy(a, 7, 1); PrintLn(Join(b));
  b := a; b[1] := 0; PrintLn(Join(a));
  SetLength(r, 2); r[0].N := 1; r[0].S := 'one'; r[1].N := 2;
  r2 := Copy(r); r2[0].N := 10; r2[0].S := 'ten';
  PrintLn(IntToStr(r[0].N) + r[0].S + ' ' + IntToStr(r2[0].N) + r2[0].S);
  r2 := r; SetLength(r, 3); r[0].N := 5;
  PrintLn(IntToStr(r2[0].N) + ' ' + IntToStr(r[0].N) + ' ' + IntToStr(Length(r2)) + IntToStr(Length(r)));
end
// expect: 2 3 (2)
// expect: 4 5 (2)
// expect: 1 2 3 4 5 (5) 9 2 3 4 5 (5)
// expect: (0)
// expect: 5 (1)
// expect: (0)
// expect: 1 0 3 4 5 (5)
// expect: 1one 10ten
// expect: 1 5 23
