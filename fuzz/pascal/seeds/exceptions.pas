// Exceptions: try/except with on-clauses, else, try/finally, raise and re-raise.
type EMine = class(Exception);

procedure Fail(const msg: String);
begin
  raise EMine.Create(msg);
end;

function Divide(a, b: Integer): Integer;
begin
  Result := a div b;
end;

var log: String;
var n: Integer;

begin
  try
    Fail('first');
  except
    on E: EMine do PrintLn('caught ' + E.Message + ' ' + E.ClassName);  // expect: caught first EMine
  end;
  try
    n := Divide(1, 0);
  except
    on E: EMine do PrintLn('wrong');
    on E: Exception do PrintLn('div: ' + E.Message);  // expect: div: Division by zero
  end;
  try
    StrToInt('abc');
  except
    on E: EConvertError do PrintLn('convert');  // expect: convert
  end;
  log := '';
  try
    try
      log := log + 'a';
      Fail('x');
      log := log + 'b';
    finally
      log := log + 'f';
    end;
  except
    log := log + 'e';
  end;
  PrintLn(log);                                // expect: afe
  try
    try
      Fail('inner');
    except
      on E: Exception do begin
        PrintLn('handling ' + E.Message);      // expect: handling inner
        raise;
      end;
    end;
  except
    on E: EMine do PrintLn('again ' + E.Message);  // expect: again inner
  end;
  try
    raise Exception.CreateFmt('code %d', [42]);
  except
    on E: EMine do PrintLn('no');
  else
    PrintLn('else branch');                    // expect: else branch
  end;
  for n := 1 to 3 do
    try
      if n = 2 then Continue;
      PrintLn('loop ' + IntToStr(n));          // expect: loop 1
    finally
      PrintLn('fin ' + IntToStr(n));           // expect: fin 1
    end;
  // expect: fin 2
  // expect: loop 3
  // expect: fin 3
end
