// Variant arrays: VarArrayOf, VarArrayCreate, bounds, indexing and writing items, nesting, copies are values.
function Sum(const V: Variant): Double;
var i: Integer;
begin
  Result := 0;
  for i := VarArrayLowBound(V, 1) to VarArrayHighBound(V, 1) do
    Result := Result + V[i];
end;

function Describe(const V: Variant): String;
var i: Integer;
begin
  if not VarIsArray(V) then
  begin
    Result := VarToStr(V);
    Exit;
  end;
  Result := '(';
  for i := VarArrayLowBound(V, 1) to VarArrayHighBound(V, 1) do
  begin
    if i > VarArrayLowBound(V, 1) then Result := Result + ' ';
    Result := Result + Describe(V[i]);
  end;
  Result := Result + ')';
end;

var v, w, n: Variant;
var i: Integer;
var s: String;

begin
  v := VarArrayOf([1, 'two', 3.5, True]);
  if VarIsArray(v) and not VarIsArray(v[0]) then PrintLn('array');   // expect: array
  PrintLn(IntToStr(VarArrayLowBound(v, 1)) + '..' + IntToStr(VarArrayHighBound(v, 1)));  // expect: 0..3
  PrintLn(IntToStr(VarArrayDimCount(v)));                  // expect: 1
  s := v[1];
  PrintLn(s + ' ' + VarToStr(v[0]) + ' ' + FloatToStr(v[2] * 2));  // expect: two 1 7
  if v[3] then PrintLn('true item');                       // expect: true item
  PrintLn(IntToStr(Round(Sum(VarArrayOf([1, 2, 3.25])) * 4)));  // expect: 25
  w := v;
  w[1] := 'changed';
  PrintLn(VarToStr(v[1]) + ' ' + VarToStr(w[1]));          // expect: two changed
  v[0] := v[0] + 41;
  PrintLn(VarToStr(v[0]));                                 // expect: 42
  n := VarArrayOf([1, VarArrayOf(['a', 'b']), Null]);
  PrintLn(Describe(n));                                    // expect: (1 (a b) )
  PrintLn(VarToStr(n[1][1]));                              // expect: b
  i := VarType(v);
  PrintLn(IntToStr(i));                                    // expect: 8204
  if not VarIsArray(5) then PrintLn('not an array');       // expect: not an array
  v := VarArrayCreate([1, 3], varVariant);
  for i := 1 to 3 do v[i] := i * 10;
  PrintLn(IntToStr(VarArrayLowBound(v, 1)) + ' ' + IntToStr(VarArrayHighBound(v, 1)) + ' ' + VarToStr(v[2]));  // expect: 1 3 20
  if VarIsEmpty(VarArrayCreate([0, 0], varVariant)[0]) then PrintLn('empty item');  // expect: empty item
  v := VarArrayOf([]);
  PrintLn(IntToStr(VarArrayHighBound(v, 1)));              // expect: -1
  try
    v := VarArrayOf([1, 2]);
    PrintLn(VarToStr(v[2]));
  except
    on E: Exception do PrintLn('out of range');            // expect: out of range
  end;
end
