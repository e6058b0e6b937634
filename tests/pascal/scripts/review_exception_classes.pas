// The failures the engine detects raise the classes a handler expects.
// fpc: skip (a hard cast and range checks are not checked there)
var a: array[0..2] of Integer;
var i, z: Integer;
var f: Float;
var o: TObject;
procedure Probe(k: Integer);
begin
  try
    case k of
      1: i := 7 div z;
      2: i := 7 mod z;
      3: a[i + 5] := 1;
      4: o := TStringList(TObject.Create);
      5: o := TObject.Create as TStringList;
    end;
  except
    on E: EDivByZero do PrintLn('EDivByZero ' + E.Message);
    on E: ERangeError do PrintLn('ERangeError ' + E.ClassName);
    on E: EInvalidCast do PrintLn('EInvalidCast ' + E.ClassName);
  end;
end;
begin
  z := 0; i := 0;
  for i := 1 to 5 do Probe(i);
  // expect: EDivByZero Division by zero
  // expect: EDivByZero Division by zero
  // expect: ERangeError ERangeError
  // expect: EInvalidCast EInvalidCast
  // expect: EInvalidCast EInvalidCast
  try
    f := 1 / z;
  except
    on E: EZeroDivide do PrintLn('EZeroDivide ' + E.ClassName);  // expect: EZeroDivide EZeroDivide
  end;
  try
    i := 0; i := 3 div i;
  except
    on E: EIntError do PrintLn('EIntError ' + E.ClassName);  // expect: EIntError EDivByZero
  end;
end
