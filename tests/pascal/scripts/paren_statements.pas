// Statements may start with a parenthesised expression: a cast, then a member to assign or call.
type
  TBase = class
  end;
  TItem = class(TBase)
    F: Integer;
    procedure Show;
  end;
procedure TItem.Show;
begin
  PrintLn('F=' + IntToStr(F));
end;
var o: TBase;
begin
  o := TItem.Create;
  (o as TItem).F := 5;
  (o as TItem).Show;                 // expect: F=5
  TItem(o).F := TItem(o).F + 1;
  (TItem(o)).Show;                   // expect: F=6
  o.Free;
end
