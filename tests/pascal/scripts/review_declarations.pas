// Declarations: nested routines reaching the outer locals, forward, default parameters, var,
// const and out parameters, Result, Exit with and without a value, var anywhere with initialisers.
// fpc: skip (inline var)
const Bracketed: array[0..2] of String = ['a', 'b', 'c'];
procedure Later(x: Integer); forward;
function Outer(n: Integer): Integer;
  var acc: Integer;
  procedure AddIt(k: Integer);
  begin
    acc := acc + k;
  end;
  function Twice(k: Integer): Integer;
  begin
    Result := k * 2;
  end;
begin
  acc := 0;
  AddIt(n); AddIt(Twice(n));
  Result := acc;
end;
procedure Later(x: Integer);
begin
  PrintLn('later ' + IntToStr(x));
end;
function Def(a: Integer; b: Integer = 5; const s: String = 'd'): String;
begin
  Result := IntToStr(a + b) + s;
end;
procedure Swap(var a, b: Integer);
var t: Integer;
begin
  t := a; a := b; b := t;
end;
procedure GetIt(out v: String);
begin
  v := 'out';
end;
function Early(x: Integer): Integer;
begin
  Result := 1;
  if x > 0 then Exit;
  Result := 2;
end;
function Early2(x: Integer): Integer;
begin
  if x > 0 then Exit(7);
  Result := 3;
end;
procedure P0;
begin
  PrintLn('p0');
  Exit;
  PrintLn('never');
end;
var x, y: Integer;
var s: String;
begin
  PrintLn(IntToStr(Outer(3)));
  Later(4);
  PrintLn(Def(1) + ' ' + Def(1, 2) + ' ' + Def(1, 2, 'z'));
  x := 1; y := 2; Swap(x, y); PrintLn(IntToStr(x) + IntToStr(y));
  GetIt(s); PrintLn(s);
  PrintLn(IntToStr(Early(1)) + IntToStr(Early(0)) + IntToStr(Early2(1)) + IntToStr(Early2(0)));
  P0;
  var z: Integer = 4;
  var q := 'inferred';
  PrintLn(IntToStr(z) + q);
  for var k := 1 to 2 do Print(IntToStr(k));
  PrintLn('');
  // a constructor gives a dynamic array of its items' type
  var a := [10, 20];
  var fs := [1, 2.5];
  var ss := ['x', 'yz'];
  PrintLn(IntToStr(a[1]) + ' ' + IntToStr(Length(a)) + ' ' + FloatToStr(fs[0] + fs[1]) + ' ' + ss[0] + ss[1]);
  // a static array constant may be written in brackets
  PrintLn(Bracketed[0] + Bracketed[2]);
end
// expect: 9
// expect: later 4
// expect: 6d 3d 3z
// expect: 21
// expect: out
// expect: 1273
// expect: p0
// expect: 4inferred
// expect: 12
// expect: 20 2 3,5 xyz
// expect: ac
