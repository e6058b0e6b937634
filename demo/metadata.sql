-- Metadata of the demo: objects, their field entries, roles, users, what each role sees,
-- field rights, script includes and the exchange partner. The metadata tables themselves are
-- created by gmd-demo from the program's own schema before this file runs.

-- ---- Objects -------------------------------------------------------------------------------
-- The root row carries the application version 1.0.1 (major << 24 | minor << 16 | build) and
-- the all-zero GUID, which every installation replaces with its own identity on first open.
-- The metadata objects select through "%s" so that their restriction clause applies.
insert into tavro_objects (id, obj_name, table_name, caption, description, parent, flags, sf_version, query, sf_guid, ImageIndex) values
  (1, 'tavro_object', 'tavro_objects', 'Объекты', 'Описания объектов системы', -2, 100, 16777217, 'select * from tavro_objects%s', '{00000000-0000-0000-0000-000000000000}', 0),
  (2, 'tavro_users', 'tavro_users', 'Пользователи', 'Учётные записи: логин, состояние и роль', -2, 0, 0, 'select * from tavro_users%s', null, 10),
  (3, 'tavro_roles', 'tavro_roles', 'Роли', 'Роли пользователей и их стартовые объекты', -2, 0, 0, 'select * from tavro_roles%s', null, 11),
  (4, 'tavro_views', 'tavro_views', 'Представления', 'Объекты, доступные ролям, и права на них', -2, 0, 0, 'select * from tavro_views%s', null, 12),
  (10, 'cities', 'cities', 'Города', 'Справочник городов и регионов', -2, 0, 0, null, null, 1),
  (11, 'clients', 'clients', 'Клиенты', 'Покупатели: организации и частные лица', -2, 0, 0, null, null, 2),
  (12, 'products', 'products', 'Товары', 'Номенклатура с ценами и остатками', -2, 0, 0, null, null, 3),
  (13, 'employees', 'employees', 'Сотрудники', 'Штат магазина', -2, 0, 0, null, null, 4),
  (14, 'orders', 'orders', 'Заказы', 'Заказы клиентов со строками и платежами', -2, 0, 0, null, null, 5),
  (15, 'order_lines', 'order_lines', 'Строки заказа', 'Товары в заказе', 14, 0, 0, null, null, 6),
  (16, 'payments', 'payments', 'Платежи', 'Оплаты по заказам', 14, 0, 0, null, null, 7),
  (17, 'journal', 'journal', 'Журнал событий', 'Действия сотрудников в системе', -2, 0, 0, null, null, 8);

-- ---- Field entries -------------------------------------------------------------------------
-- fld_type: 0 data column, 1 link column, 4 detail. data_type of a data column: 1 text,
-- 2 image, 3 number, 4 date, 5 boolean. edit_control_flags: text 1 fixed list, 2 history;
-- image 1 picture editor; number 1 spin, 2 image list, bit 2 duration, 8 read-only,
-- 16/32/48 colouring; date 16/32/48 colouring.
insert into tavro_objects_fields
  (id, obj_id, fld_name, fld_type, data_type, displaylabel, displaywidth, linkobject, linkfield, precession, requied, hist_list, edit_control_flags, min_value, max_value, default_value, flags, v_order)
values
  -- objects
  (101, 1, 'obj_name', 0, 1, 'Имя объекта', 20, null, null, 0, 1, null, 0, null, null, null, 128, 10),
  (102, 1, 'caption', 0, 1, 'Наименование', 30, null, null, 0, 1, null, 0, null, null, null, 128, 20),
  (103, 1, 'table_name', 0, 1, 'Таблица', 20, null, null, 0, 0, null, 0, null, null, null, 128, 30),
  (104, 1, 'flags', 0, 3, 'Флаги', 8, null, null, 0, 0, null, 1, null, null, '0', 128, 40),
  (105, 1, 'ImageIndex', 0, 3, 'Картинка', 8, null, null, 0, 0, null, 1, null, null, null, 128, 50),
  -- users
  (201, 2, 'login', 0, 1, 'Логин', 20, null, null, 0, 1, null, 0, null, null, null, 128, 10),
  (202, 2, 'status', 0, 3, 'Состояние', 16, null, null, 0, 1, null, 2, null, null, '1', 128, 20),
  (203, 2, 'user_role', 1, 0, 'Роль', 25, 'tavro_roles', 'caption', 0, 1, null, 0, null, null, null, 128, 30),
  -- roles
  (301, 3, 'caption', 0, 1, 'Роль', 30, null, null, 0, 1, null, 0, null, null, null, 128, 10),
  (302, 3, 'startobject', 1, 0, 'Стартовый объект', 25, 'tavro_object', 'caption', 0, 0, null, 0, null, null, null, 128, 20),
  -- views
  (401, 4, 'role', 1, 0, 'Роль', 25, 'tavro_roles', 'caption', 0, 1, null, 0, null, null, null, 128, 10),
  (402, 4, 'obj_id', 1, 0, 'Объект', 25, 'tavro_object', 'caption', 0, 1, null, 0, null, null, null, 128, 20),
  (403, 4, 'GroupName', 0, 1, 'Группа', 20, null, null, 0, 1, 'Справочники' || char(13,10) || 'Продажи' || char(13,10) || 'Сервис' || char(13,10), 2, null, null, null, 128, 30),
  (404, 4, 'ac_add', 0, 5, 'Добавление', 10, null, null, 0, 0, null, 0, null, null, null, 128, 40),
  (405, 4, 'ac_edit', 0, 5, 'Изменение', 10, null, null, 0, 0, null, 0, null, null, null, 128, 50),
  (406, 4, 'ac_delete', 0, 5, 'Удаление', 10, null, null, 0, 0, null, 0, null, null, null, 128, 60),
  -- cities
  (1001, 10, 'name', 0, 1, 'Город', 25, null, null, 0, 1, null, 0, null, null, null, 0, 10),
  (1002, 10, 'region', 0, 1, 'Регион', 30, null, null, 0, 0,
     'Московская область' || char(13,10) || 'Ленинградская область' || char(13,10) || 'Свердловская область' || char(13,10) || 'Новосибирская область' || char(13,10) || 'Республика Татарстан' || char(13,10),
     2, null, null, null, 0, 20),
  -- clients
  (1101, 11, 'name', 0, 1, 'Наименование', 35, null, null, 0, 1, null, 0, null, null, null, 0, 10),
  (1102, 11, 'client_kind', 0, 1, 'Вид клиента', 22, null, null, 0, 1,
     'Юридическое лицо' || char(13,10) || 'Индивидуальный предприниматель' || char(13,10) || 'Физическое лицо' || char(13,10),
     1, null, null, null, 0, 20),
  (1103, 11, 'inn', 0, 1, 'ИНН', 12, null, null, 0, 0, null, 0, null, null, null, 0, 30),
  (1104, 11, 'city_id', 1, 0, 'Город', 18, 'cities', 'name', 0, 0, null, 0, null, null, null, 0, 40),
  (1105, 11, 'address', 0, 1, 'Адрес', 35, null, null, 0, 0, null, 0, null, null, null, 0, 50),
  (1106, 11, 'phone', 0, 1, 'Телефон', 16, null, null, 0, 0, null, 0, null, null, null, 0, 60),
  (1107, 11, 'email', 0, 1, 'Эл. почта', 24, null, null, 0, 0, null, 0, null, null, null, 0, 70),
  (1108, 11, 'discount', 0, 3, 'Скидка, %', 9, null, null, 1, 0, null, 1, 0, 50, '0', 0, 80),
  (1109, 11, 'registered', 0, 4, 'Дата регистрации', 12, null, null, 0, 0, null, 0, null, null, null, 0, 90),
  (1110, 11, 'notes', 0, 1, 'Примечание', 30, null, null, 0, 0, null, 0, null, null, null, 0, 100),
  -- products
  (1201, 12, 'article', 0, 1, 'Артикул', 10, null, null, 0, 1, null, 0, null, null, null, 0, 10),
  (1202, 12, 'name', 0, 1, 'Наименование', 35, null, null, 0, 1, null, 0, null, null, null, 0, 20),
  (1203, 12, 'unit', 0, 1, 'Ед. изм.', 7, null, null, 0, 1,
     'шт' || char(13,10) || 'упак' || char(13,10) || 'кг' || char(13,10) || 'м' || char(13,10) || 'л' || char(13,10),
     2, null, null, 'шт', 0, 30),
  (1204, 12, 'price', 0, 3, 'Цена, руб.', 11, null, null, 2, 1, null, 0, 0, 10000000, null, 0, 40),
  (1205, 12, 'stock', 0, 3, 'Остаток', 8, null, null, 0, 0, null, 33, 0, 1000000, '0', 0, 50),
  (1206, 12, 'on_sale', 0, 5, 'В продаже', 9, null, null, 0, 0, null, 0, null, null, '1', 0, 60),
  (1207, 12, 'picture', 0, 2, 'Изображение', 20, null, null, 0, 0, null, 1, null, null, null, 0, 70),
  (1208, 12, 'description', 0, 1, 'Описание', 40, null, null, 0, 0, null, 0, null, null, null, 0, 80),
  -- employees; experience is the length of service in years, shown as years, months and days
  (1301, 13, 'full_name', 0, 1, 'ФИО', 30, null, null, 0, 1, null, 0, null, null, null, 0, 10),
  (1302, 13, 'position', 0, 1, 'Должность', 22, null, null, 0, 0,
     'Менеджер по продажам' || char(13,10) || 'Кладовщик' || char(13,10) || 'Бухгалтер' || char(13,10) || 'Водитель-экспедитор' || char(13,10) || 'Директор' || char(13,10),
     2, null, null, null, 0, 20),
  (1303, 13, 'phone', 0, 1, 'Телефон', 16, null, null, 0, 0, null, 0, null, null, null, 0, 30),
  (1304, 13, 'birth_date', 0, 4, 'Дата рождения', 12, null, null, 0, 0, null, 0, null, null, null, 0, 40),
  (1305, 13, 'hire_date', 0, 4, 'Дата приёма', 12, null, null, 0, 1, null, 0, null, null, null, 0, 50),
  (1306, 13, 'experience', 0, 3, 'Общий стаж', 20, null, null, 2, 0, null, 3, 0, 70, null, 0, 60),
  (1307, 13, 'salary', 0, 3, 'Оклад, руб.', 11, null, null, 2, 0, null, 0, 0, 10000000, null, 0, 70),
  (1308, 13, 'is_active', 0, 5, 'Работает', 9, null, null, 0, 0, null, 0, null, null, '1', 0, 80),
  -- orders: lines as a table detail, payments as a card detail
  (1401, 14, 'order_no', 0, 1, 'Номер', 10, null, null, 0, 1, null, 0, null, null, null, 0, 10),
  (1402, 14, 'order_date', 0, 4, 'Дата', 12, null, null, 0, 1, null, 0, null, null, null, 0, 20),
  (1403, 14, 'client_id', 1, 0, 'Клиент', 30, 'clients', 'name', 0, 1, null, 0, null, null, null, 0, 30),
  (1404, 14, 'manager_id', 1, 0, 'Менеджер', 22, 'employees', 'full_name', 0, 0, null, 0, null, null, null, 0, 40),
  (1405, 14, 'status', 0, 1, 'Статус', 12, null, null, 0, 1,
     'Новый' || char(13,10) || 'В работе' || char(13,10) || 'Отгружен' || char(13,10) || 'Оплачен' || char(13,10) || 'Отменён' || char(13,10),
     1, null, null, null, 0, 50),
  (1406, 14, 'amount', 0, 3, 'Сумма, руб.', 12, null, null, 2, 0, null, 8, null, null, null, 0, 60),
  (1407, 14, 'due_date', 0, 4, 'Срок оплаты', 12, null, null, 0, 0, null, 16, null, null, null, 0, 70),
  (1408, 14, 'notes', 0, 1, 'Примечание', 30, null, null, 0, 0, null, 0, null, null, null, 0, 80),
  (1409, 14, 'lines', 4, 0, 'Строки заказа', 0, 'order_lines', 'order_id', 0, 0, null, 0, null, null, null, 0, 90),
  (1410, 14, 'payments', 4, 0, 'Платежи', 0, 'payments', 'order_id', 0, 0, null, 1, null, null, null, 0, 100),
  -- order lines
  (1501, 15, 'order_id', 1, 0, 'Заказ', 10, 'orders', 'order_no', 0, 1, null, 0, null, null, null, 0, 10),
  (1502, 15, 'product_id', 1, 0, 'Товар', 35, 'products', 'name', 0, 1, null, 0, null, null, null, 0, 20),
  (1503, 15, 'quantity', 0, 3, 'Количество', 10, null, null, 0, 1, null, 1, 1, 100000, '1', 0, 30),
  (1504, 15, 'price', 0, 3, 'Цена, руб.', 11, null, null, 2, 1, null, 0, 0, 10000000, null, 0, 40),
  (1505, 15, 'amount', 0, 3, 'Сумма, руб.', 12, null, null, 2, 0, null, 8, null, null, null, 0, 50),
  -- payments; a refund is a negative amount and shows red
  (1601, 16, 'order_id', 1, 0, 'Заказ', 10, 'orders', 'order_no', 0, 1, null, 0, null, null, null, 0, 10),
  (1602, 16, 'pay_date', 0, 4, 'Дата платежа', 12, null, null, 0, 1, null, 0, null, null, null, 0, 20),
  (1603, 16, 'amount', 0, 3, 'Сумма, руб.', 12, null, null, 2, 1, null, 16, null, null, null, 0, 30),
  (1604, 16, 'method', 0, 1, 'Способ оплаты', 20, null, null, 0, 0,
     'Безналичный расчёт' || char(13,10) || 'Наличные' || char(13,10) || 'Банковская карта' || char(13,10),
     2, null, null, 'Безналичный расчёт', 0, 40),
  (1605, 16, 'document_no', 0, 1, 'Номер документа', 14, null, null, 0, 0, null, 0, null, null, null, 0, 50),
  -- journal; the time of an event is shown as plain text, with its time of day
  (1701, 17, 'event_time', 0, 4, 'Время', 18, null, null, 0, 1, null, 2, null, null, null, 0, 10),
  (1702, 17, 'employee_id', 1, 0, 'Сотрудник', 25, 'employees', 'full_name', 0, 0, null, 0, null, null, null, 0, 20),
  (1703, 17, 'event_kind', 0, 1, 'Событие', 18, null, null, 0, 1,
     'Вход в систему' || char(13,10) || 'Выход из системы' || char(13,10) || 'Создание записи' || char(13,10) || 'Изменение записи' || char(13,10) || 'Удаление записи' || char(13,10) || 'Печать' || char(13,10) || 'Экспорт' || char(13,10),
     1, null, null, null, 0, 30),
  (1704, 17, 'object_name', 0, 1, 'Объект', 14, null, null, 0, 0, null, 0, null, null, null, 0, 40),
  (1705, 17, 'record_id', 0, 3, 'Запись', 8, null, null, 0, 0, null, 0, null, null, null, 0, 50),
  (1706, 17, 'details', 0, 1, 'Описание', 45, null, null, 0, 0, null, 0, null, null, null, 0, 60);

-- The states of a user, shown as an image list: one line value=caption per state.
update tavro_objects_fields set fld_properties = '0=Отключён' || char(13,10) || '1=Пользователь' || char(13,10) || '2=Администратор' || char(13,10) || '3=Служебный'
  where id = 202;
update tavro_objects_fields set description = 'Общий трудовой стаж сотрудника в годах' where id = 1306;
update tavro_objects_fields set description = 'Крайний срок оплаты; просроченные выделяются красным' where id = 1407;

-- New entries of the field editor are numbered from the counter OBJECTS_FIELDS, rows written
-- through the loader's field set from TAVRO_OBJECTS_FIELDS. The entries above were numbered by
-- hand, so both counters start past them, each in a range of its own.
insert into tavro_generator values ('OBJECTS_FIELDS', 9999, 1);
insert into tavro_generator values ('TAVRO_OBJECTS_FIELDS', 49999, 1);

-- ---- Roles, users, views -------------------------------------------------------------------
-- Roles up to id 10 are reserved for the system and are never listed by the roles object.
insert into tavro_roles (id, caption, startobject) values
  (1, 'Служебная', 1),
  (11, 'Администраторы', 14),
  (12, 'Операторы', 14);

-- Status: 0 or below inactive, 1 ordinary user, 2 administrator, 3 and above hidden from the
-- users object. Any login without a row of its own is served by ANONIMOUS.
insert into tavro_users (ID, login, status, user_role) values
  (1, 'ANONIMOUS', 2, 11),
  (2, 'ADMIN', 2, 11),
  (3, 'IVANOVA', 1, 12),
  (4, 'SMIRNOV', 1, 12),
  (5, 'PETROV', 0, 12),
  (6, 'SYSTEM', 3, 1);

-- Null rights are granted: the administrators' views leave them all null.
insert into tavro_views (id, obj_id, role, GroupName, ac_add, ac_edit, ac_delete) values
  (1, 14, 11, 'Продажи', null, null, null),
  (2, 16, 11, 'Продажи', null, null, null),
  (3, 11, 11, 'Справочники', null, null, null),
  (4, 12, 11, 'Справочники', null, null, null),
  (5, 10, 11, 'Справочники', null, null, null),
  (6, 13, 11, 'Справочники', null, null, null),
  (7, 17, 11, 'Сервис', null, null, null),
  (8, 2, 11, 'Сервис', null, null, null),
  (9, 3, 11, 'Сервис', null, null, null),
  (10, 4, 11, 'Сервис', null, null, null),
  (21, 14, 12, 'Продажи', 1, 1, 0),
  (22, 16, 12, 'Продажи', 1, 1, 0),
  (23, 11, 12, 'Справочники', 1, 1, 0),
  (24, 12, 12, 'Справочники', 0, 1, 0),
  (25, 10, 12, 'Справочники', 1, 0, 0),
  (26, 17, 12, 'Сервис', 0, 0, 0),
  (31, 1, 1, 'Сервис', 1, 1, 1);

-- Operators see prices but may not change them, may not change discounts, and do not see
-- payment document numbers.
insert into tavro_fields_access (id, field_id, role_id, ac_view, ac_edit) values
  (1, 1204, 12, 1, 0),
  (2, 1504, 12, null, 0),
  (3, 1108, 12, null, 0),
  (4, 1605, 12, 0, null);

-- ---- Script includes -----------------------------------------------------------------------
insert into tavro_inc (id, aname, atext) values
  (1, 'ShopCommon',
   '{ Общие функции магазина }' || char(13,10) ||
   'const' || char(13,10) ||
   '  VatRate = 20;' || char(13,10) ||
   char(13,10) ||
   'function AmountWithVat(Amount: Float): Float;' || char(13,10) ||
   'begin' || char(13,10) ||
   '  Result := Amount * (100 + VatRate) / 100;' || char(13,10) ||
   'end;' || char(13,10) ||
   char(13,10) ||
   'function VatOf(Amount: Float): Float;' || char(13,10) ||
   'begin' || char(13,10) ||
   '  Result := Amount * VatRate / (100 + VatRate);' || char(13,10) ||
   'end;' || char(13,10));

-- ---- Exchange ------------------------------------------------------------------------------
-- Two partners: the northern branch receives the reference books (cities, clients, goods), the
-- central office receives the staff of the branch. Nothing has been sent yet. An installation
-- takes the identity of one of them with exchange-office.sql or exchange-branch.sql; each then
-- knows the other as a sender.
insert into tavro_exch_recipients (id, fld_sn, fld_password, fld_lastpktnum) values
  (1, '{6B1C3F0A-2D4E-4B7A-9C1D-5E8F7A6B3C21}', null, null),
  (2, '{3E7A9C12-5B4D-4F60-8A2E-1C9D7B5E4F30}', null, null);
insert into tavro_exch_config (id, fld_recipient, fld_object, fld_lastversion, fld_lastdate, fld_sentpktnum) values
  (1, 1, 10, null, null, null),
  (2, 1, 11, null, null, null),
  (3, 1, 12, null, null, null),
  (4, 2, 13, null, null, null);

-- ---- Identities of the objects -------------------------------------------------------------
update tavro_objects set sf_guid = printf('{%08X-%04X-4%03X-%04X-%012X}',
    (id * 2654435761 + 7) % 4294967296, (id * 48271 + 7 * 31) % 65536, (id * 69069 + 7) % 4096,
    32768 + (id * 1103515245 + 7) % 16384, (id * 25214903917 + 7 * 7919) % 281474976710656)
  where obj_name <> 'tavro_object';
