// try/except with on E: T do and else, try/finally, raise of own classes with their own
// constructors, bare re-raise, is and as on exception objects.
type EMy = class(Exception) end;
type EOther = class(Exception)
  Code: Integer;
  constructor Create(const Msg: String; C: Integer);
end;
constructor EOther.Create(const Msg: String; C: Integer);
begin
  inherited Create(Msg);
  Code := C;
end;
procedure Fail(k: Integer);
begin
  case k of
    1: raise EMy.Create('my');
    2: raise EOther.Create('other', 42);
    3: raise Exception.CreateFmt('fmt %d', [3]);
    4: StrToInt('abc');
  end;
end;
var k: Integer;
begin
  for k := 1 to 4 do
    try
      Fail(k);
    except
      on E: EMy do PrintLn('EMy ' + E.Message + ' ' + E.ClassName);
      on E: EOther do PrintLn('EOther ' + E.Message + ' ' + IntToStr(E.Code));
      on E: EConvertError do PrintLn('conv ' + E.ClassName);
    else
      PrintLn('else');
    end;
  try
    try
      raise EMy.Create('inner');
    finally
      PrintLn('finally');
    end;
  except
    on E: Exception do PrintLn('outer ' + E.Message);
  end;
  try
    try
      raise EMy.Create('re');
    except
      PrintLn('caught');
      raise;
    end;
  except
    on E: EMy do PrintLn('reraised ' + E.Message);
  end;
  try
    k := 0;
    k := 5 div k;
  except
    on E: Exception do PrintLn(E.ClassName + ': ' + E.Message);
  end;
  try
    raise EMy.Create('x');
  except
    on E: Exception do begin
      if E is EMy then PrintLn('is EMy');
      PrintLn((E as EMy).Message);
    end;
  end;
end
// expect: EMy my EMy
// expect: EOther other 42
// expect: else
// expect: conv EConvertError
// expect: finally
// expect: outer inner
// expect: caught
// expect: reraised re
// expect: EDivByZero: Division by zero
// expect: is EMy
// expect: x
