// Records with a variant part: the tag and each variant's fields are fields of the record.
type
  TShapeKind = (skCircle, skRect);
  TShape = record
    Name: String;
    case Kind: TShapeKind of
      skCircle: (Radius: Integer);
      skRect: (Width, Height: Integer);
  end;
  TValue = record
    case Integer of
      0: (I: Integer);
      1, 2: (S: String[20]);
  end;

function Area(const S: TShape): Integer;
begin
  case S.Kind of
    skCircle: Result := 3 * S.Radius * S.Radius;
  else
    Result := S.Width * S.Height;
  end;
end;

var a, b: TShape;
var v: TValue;
begin
  a.Name := 'c';
  a.Kind := skCircle;
  a.Radius := 2;
  b.Name := 'r';
  b.Kind := skRect;
  b.Width := 3;
  b.Height := 4;
  PrintLn(a.Name + IntToStr(Area(a)) + ' ' + b.Name + IntToStr(Area(b)));  // expect: c12 r12
  v.I := 5;
  PrintLn(IntToStr(v.I));  // expect: 5
end
