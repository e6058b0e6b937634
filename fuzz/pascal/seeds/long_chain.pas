// fpc: skip
// Releasing a long chain of objects must not recurse once per object.
type TNode = class Next: TNode; end;
var head, n: TNode;
var i: Integer;
begin
  for i := 1 to 300000 do begin
    n := TNode.Create;
    n.Next := head;
    head := n;
  end;
  n := nil;
  head := nil;
  PrintLn('released');  // expect: released
end
