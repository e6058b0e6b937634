// fpc: skip
// Failures a script can provoke are runtime errors it can catch, never a crash.
var a: array of Integer;
var s: String;
var o: TObject;
var v: Variant;
var i: Integer;

procedure Grow(var x: Integer);
begin
  SetLength(a, 100000);  // the array x lives in is replaced
  x := 7;
end;

procedure Probe(const what: String; n: Integer);
begin
  try
    case n of
      1: i := i div 0;
      2: a[-1] := 0;
      3: o.Free;
      4: PrintLn(o.ClassName);
      5: v := 'abc' ; 
      6: SetLength(a, -5);
      7: s := Copy('abc', -9223372036854775807, 9223372036854775807);
      8: i := Trunc(1e300);
      9: s := FormatDateTime('yyyy', 1e300);
      10: i := StrToInt('12x');
      11: s := Format('%d', ['x']);
      12: raise Exception.Create('plain');
      13: SetLength(a, 100000000);
    end;
    PrintLn(what + ': no error');
  except
    on E: Exception do PrintLn(what + ': ' + E.Message);
  end;
end;

begin
  SetLength(a, 1);
  Grow(a[0]);
  PrintLn(IntToStr(Length(a)));                   // expect: 100000
  o := nil;
  Probe('div', 1);           // expect: div: Division by zero
  Probe('index', 2);         // expect: index: Lower bound exceeded! Index -1
  Probe('free nil', 3);      // expect: free nil: no error
  Probe('nil object', 4);    // expect: nil object: Object not instantiated
  Probe('variant', 5);       // expect: variant: no error
  Probe('negative length', 6); // expect: negative length: no error
  Probe('copy', 7);          // expect: copy: no error
  Probe('trunc', 8);         // expect: trunc: Invalid floating point operation
  Probe('date', 9);          // expect: date: Invalid date value
  Probe('convert', 10);      // expect: convert: '12x' is not a valid integer value
  Probe('format', 11);       // expect: format: Format "%d" invalid or incompatible with argument
  Probe('raise', 12);        // expect: raise: plain
  Probe('huge', 13);         // expect: huge: Length 100000000 is too large
  o := TObject.Create;
  o.Free;
  o.Free;                  // expect runtime error: Object already destroyed
end
