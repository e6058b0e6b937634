// fpc: skip (the oracle checks ranges only under {$R+}, which this engine always does)
// Failures the engine detects arrive as the standard exception classes.
type
  TA = class
    X: Integer;
  end;
  TB = class(TA);
var a: TA;
var o: TObject;
var arr: array[1..3] of Integer;
var d: array of Integer;
var i: Integer;
begin
  i := 5;
  try
    arr[i] := 1;
  except
    on E: ERangeError do PrintLn('range');                 // expect: range
  end;
  try
    SetLength(d, 2);
    d[i] := 1;
  except
    on E: ERangeError do PrintLn('range dyn');             // expect: range dyn
  end;
  o := TA.Create;
  try
    PrintLn(IntToStr((o as TB).X));
  except
    on E: EInvalidCast do PrintLn('invalid cast');         // expect: invalid cast
  end;
  o.Free;
  a := nil;
  try
    a.X := 1;
  except
    on E: EAccessViolation do PrintLn('nil: ' + E.Message);  // expect: nil: Object not instantiated
  end;
  a := TA.Create;
  a.Free;
  try
    a.X := 1;
  except
    on E: EAccessViolation do PrintLn('freed: ' + E.Message);  // expect: freed: Object already destroyed
  end;
end
