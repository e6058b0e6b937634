// with on records: the members named inside read and write the record itself (a variable,
// an array item, a var parameter, an object's field, a function's result).
type TInner = record X: Integer; end;
type TRec = record A, B: Integer; S: String; In1: TInner; end;
type THolder = class R: TRec; end;
var r, r2: TRec;
var arr: array[0..2] of TRec;
var h: THolder;
var A, i: Integer;
procedure Fill(var p: TRec);
begin
  with p do begin A := 5; S := 'var'; end;
end;
function Make: TRec;
begin
  Result.A := 42;
end;
begin
  A := 100;
  with r do begin A := 1; B := 2; S := 'x'; In1.X := 3; end;
  PrintLn(IntToStr(r.A + r.B) + r.S + IntToStr(r.In1.X) + ' ' + IntToStr(A));
  // expect: 3x3 100
  with r, In1 do X := X + A;
  PrintLn(IntToStr(r.In1.X));
  // expect: 4
  r2 := r;
  with r2 do A := 9;
  PrintLn(IntToStr(r.A) + IntToStr(r2.A));
  // expect: 19
  for i := 0 to 2 do with arr[i] do B := i * 10 + A;
  PrintLn(IntToStr(arr[0].B) + ' ' + IntToStr(arr[1].B) + ' ' + IntToStr(arr[2].B));
  // expect: 0 10 20
  Fill(r); PrintLn(IntToStr(r.A) + r.S);
  // expect: 5var
  with Make do PrintLn(IntToStr(A));
  // expect: 42
  h := THolder.Create;
  with h.R do begin A := 7; S := 'held'; end;
  PrintLn(IntToStr(h.R.A) + h.R.S);
  // expect: 7held
  with h, R do B := 8;
  PrintLn(IntToStr(h.R.B));
  // expect: 8
  h.Free;
end
