// ExceptObject: the exception being handled, nil outside of a handler.
type EMine = class(Exception) end;
procedure Report;
begin
  if ExceptObject <> nil then
    PrintLn('handling ' + ExceptObject.ClassName + ': ' + Exception(ExceptObject).Message)
  else
    PrintLn('nothing');
end;
begin
  Report;
  try
    raise EMine.Create('boom');
  except
    Report;
    if ExceptObject is EMine then PrintLn('mine');
  end;
  try
    raise EConvertError.Create('conv');
  except
    on E: EConvertError do Report;
  end;
  try
    try
      raise Exception.Create('outer');
    except
      try
        raise EMine.Create('inner');
      except
        Report;
      end;
      Report;
    end;
  except
  end;
  Report;
end
// expect: nothing
// expect: handling EMine: boom
// expect: mine
// expect: handling EConvertError: conv
// expect: handling EMine: inner
// expect: handling Exception: outer
// expect: nothing
