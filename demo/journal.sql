-- The event journal: 50,000 rows, enough to put the journal object into large-table mode.
-- Events come every seven minutes over the working hours of about two years.
with recursive n(k) as (select 1 union all select k + 1 from n where k < 50000)
insert into journal (id, event_time, employee_id, event_kind, object_name, record_id, details)
select k,
       datetime('2024-01-09 08:00:00', printf('+%d days', (k - 1) / 80), printf('+%d minutes', ((k - 1) % 80) * 7)),
       1 + (k * 5) % 12,
       case (k * 13) % 20
         when 0 then 'Вход в систему'
         when 1 then 'Выход из системы'
         when 2 then 'Удаление записи'
         when 3 then 'Печать'
         when 4 then 'Экспорт'
         when 5 then 'Создание записи' when 6 then 'Создание записи' when 7 then 'Создание записи'
         else 'Изменение записи'
       end,
       case k % 4 when 0 then 'orders' when 1 then 'clients' when 2 then 'products' else 'payments' end,
       case k % 4 when 0 then 1 + k % 120 when 1 then 1 + k % 40 when 2 then 1 + k % 24 else 1 + k % 150 end,
       case k % 4
         when 0 then printf('Заказ З-%04d', 1 + k % 120)
         when 1 then printf('Клиент №%d', 1 + k % 40)
         when 2 then printf('Товар №%d', 1 + k % 24)
         else printf('Платёж №%d', 1 + k % 150)
       end
from n;
