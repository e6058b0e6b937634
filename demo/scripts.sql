-- Scripts of the demo, in the three languages: user operations (field type 3, data type 2),
-- a PASCAL library (3, 4) that takes the include "ShopCommon", event scripts (field type 2, the
-- data type is the event kind: 9 a new record is initialised, 5 before every post, 10 after a
-- column named by linkfield changed) and the script a column's editor button runs (its name is
-- the column's fld_properties). linkobject names the language, fld_properties holds the text.

insert into tavro_objects_fields
  (id, obj_id, fld_name, fld_type, data_type, displaylabel, description, linkobject, linkfield, fld_properties, edit_control_flags, flags, v_order)
values
  -- orders: an SQL operation, a PASCAL operation over a library with an include
  (1451, 14, 'MarkPaid', 3, 2, 'Отметить как оплаченный', 'Ставит заказу статус «Оплачен»', 'SQL', 'Ctrl+F6',
   'update orders set status = ''Оплачен'' where id = :id', 0, 0, 200),
  (1452, 14, 'OrdersLib', 3, 4, 'Библиотека заказов', 'Общие функции сценариев заказов', 'PASCAL', null,
   '{$I ''ShopCommon''}
function OrderLinesTotal(OrderId: Integer): Float;
var q: TSQL;
begin
  Result := 0;
  q := TSQL.Create;
  q.SetSQL(''select sum(amount) as total from order_lines where order_id = :id'');
  q.SetParamValue(0, OrderId);
  if q.Open then
    if not VarIsNull(q[''total'']) then
      Result := q[''total''];
end;
', 0, 0, 210),
  (1453, 14, 'RecalcAmount', 3, 2, 'Пересчитать сумму', 'Сумма заказа по его строкам, прописью и с НДС', 'PASCAL', 'Ctrl+F7',
   'var o: TBizObject; total: Float;
begin
  o := TBizObject.Create(''orders'');
  if o.EOF and o.BOF then Exit;
  total := OrderLinesTotal(o[''id'']);
  o[''amount''] := total;
  o.Post;
  ShowMessage(''Заказ '' + VarToStr(o[''order_no'']) + '': '' + SumToStrRUB(total) + #13#10 +
    ''в том числе НДС '' + FormatFloat(''0.00'', VatOf(total)) + '' руб.'');
end.
', 0, 0, 220),
  (1454, 14, 'ClientDiscount', 3, 2, 'Скидка клиенту', 'Спрашивает скидку и клиента, просматривает журнал с полосой прогресса', 'PASCAL', null,
   'var percent: Variant; clients, rows: TSQL; c: TSQLCommand; n: Integer;
begin
  percent := 5;
  if not InputBoxEx(''Скидка клиенту, %'', percent, ditInt) then Exit;
  clients := TSQL.Create;
  clients.SetSQL(''select id, name, inn from clients order by name'');
  clients.Open;
  if not GridSelect(clients, ''Выберите клиента'') then Exit;
  ShowWait(''Просмотр журнала ...'');
  rows := TSQL.Create;
  rows.SetSQL(''select id from journal order by id limit 10000'');
  rows.Open;
  ShowProgress(0, 10000);
  n := 0;
  while not rows.EOF do begin
    n := n + 1;
    ShowProgress(n);
    rows.Next;
  end;
  HideWait;
  HideProgress;
  c := TSQLCommand.Create;
  c.SetSQL(''update clients set discount = :d where id = :id'');
  c.SetParamValue(0, percent);
  c.SetParamValue(1, clients[''id'']);
  c.Execute;
  ShowMessage(clients[''name''] + '': скидка '' + VarToStr(percent) + ''% (записей журнала: '' + IntToStr(n) + '')'');
end.
', 0, 0, 230),
  -- products: a new row gets its article, a row on sale without a price is not posted
  (1251, 12, 'NewArticle', 2, 9, 'Артикул нового товара', null, 'PASCAL', null,
   'var o: TBizObject;
begin
  o := TBizObject.Create(''products'');
  if o[''article''] = '''' then
    o[''article''] := ''T-'' + IntToStr(1000 + Gen_ID(''PRODUCT_ARTICLE''));
end.
', 0, 0, 200),
  (1252, 12, 'CheckPrice', 2, 5, 'Проверка цены', null, 'PASCAL', null,
   'var o: TBizObject; onSale: Variant;
begin
  o := TBizObject.Create(''products'');
  onSale := o.GetFieldValue(''on_sale'');
  if not VarIsEmpty(onSale) then
    if onSale then
      if o[''price''] <= 0 then
      begin
        ShowMessage(''Товар в продаже должен иметь цену'');
        Abort;
      end;
end.
', 0, 0, 210),
  -- order lines: a new quantity recomputes the line amount
  (1551, 15, 'QuantityChanged', 2, 10, 'Сумма строки', null, 'PASCAL', 'quantity',
   'var o: TBizObject;
begin
  o := TBizObject.Create(''order_lines'');
  if not VarIsNull(Param(0)) then
    o[''amount''] := Param(0) * o[''price''];
end.
', 0, 0, 200),
  -- clients: the e-mail column's button, and a JavaScript operation
  (1151, 11, 'SendMail', 3, 1, 'Написать письмо', 'Запускается кнопкой в столбце «Эл. почта»', 'PASCAL', null,
   'var o: TBizObject;
begin
  o := TBizObject.Create(''clients'');
  if o[''email''] = '''' then
    ShowMessage(''У клиента нет адреса эл. почты'')
  else if not Run(''mailto:'' + o[''email'']) then
    ShowMessage(''Не удалось открыть почтовую программу'');
end.
', 0, 0, 200),
  (1152, 11, 'LoyalDiscount', 3, 2, 'Скидка постоянного клиента', 'Скидка 5% клиенту с тремя и более заказами', 'JScript', null,
   'var o = GMD.CurrentObject();
var q = GMD.SQL();
q.SetSQL("select count(*) as n from orders where client_id = :id");
q.SetParamValue(0, o.GetFieldValue("id"));
q.Open();
var orders = q.GetFieldValue("n");
if (orders >= 3 && o.GetFieldValue("discount") < 5) {
  o.SetFieldValue("discount", 5);
  o.Post();
  GMD.ShowMessage(o.GetFieldValue("name") + ": скидка 5% (заказов: " + orders + ")");
} else {
  GMD.ShowMessage(o.GetFieldValue("name") + ": скидка не изменена (заказов: " + orders + ")");
}
', 0, 0, 210);

-- The e-mail column of clients edits with a button that runs SendMail.
update tavro_objects_fields set fld_properties = 'SendMail',
  EditProperties = 'PropertiesClassName = ''TButtonEditProperties''
Properties.Buttons = <
  item
    Caption = ''Написать''
    Kind = bkText
  end>'
  where id = 1107;
