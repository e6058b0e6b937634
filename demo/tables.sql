-- Tables of the demo business: a small wholesale shop with clients, goods, orders and staff.
-- Every data table carries the conventional columns: id (from the object's counter), sf_version
-- (change stamp), sf_guid (row identity), sf_srcsysid and sf_srcrowid (origin of imported rows).
-- Text compares without regard to case, dates are ISO 8601 text, booleans 0/1.

create table cities (
  id integer primary key,
  name text(50) collate nocase not null,
  region text(50) collate nocase,
  sf_version integer,
  sf_guid char(38) collate nocase,
  sf_srcsysid integer,
  sf_srcrowid integer
);

create table clients (
  id integer primary key,
  name text(100) collate nocase not null,
  client_kind text(50) collate nocase,
  inn text(12) collate nocase,
  city_id integer,
  address text(200) collate nocase,
  phone text(30) collate nocase,
  email text(100) collate nocase,
  discount float,
  registered datetime,
  notes memo collate nocase,
  sf_version integer,
  sf_guid char(38) collate nocase,
  sf_srcsysid integer,
  sf_srcrowid integer
);
create index clients_city on clients (city_id);

create table products (
  id integer primary key,
  article text(20) collate nocase,
  name text(100) collate nocase not null,
  unit text(10) collate nocase,
  price float,
  stock integer,
  on_sale bit,
  picture image,
  description memo collate nocase,
  sf_version integer,
  sf_guid char(38) collate nocase,
  sf_srcsysid integer,
  sf_srcrowid integer
);

create table employees (
  id integer primary key,
  full_name text(100) collate nocase not null,
  position text(50) collate nocase,
  phone text(30) collate nocase,
  birth_date datetime,
  hire_date datetime,
  experience float,
  salary float,
  is_active bit,
  sf_version integer,
  sf_guid char(38) collate nocase,
  sf_srcsysid integer,
  sf_srcrowid integer
);

create table orders (
  id integer primary key,
  order_no text(20) collate nocase,
  order_date datetime,
  client_id integer,
  manager_id integer,
  status text(20) collate nocase,
  amount float,
  due_date datetime,
  notes memo collate nocase,
  sf_version integer,
  sf_guid char(38) collate nocase,
  sf_srcsysid integer,
  sf_srcrowid integer
);
create index orders_client on orders (client_id);

create table order_lines (
  id integer primary key,
  order_id integer not null,
  product_id integer,
  quantity integer,
  price float,
  amount float,
  sf_version integer,
  sf_guid char(38) collate nocase,
  sf_srcsysid integer,
  sf_srcrowid integer
);
create index order_lines_order on order_lines (order_id);

create table payments (
  id integer primary key,
  order_id integer not null,
  pay_date datetime,
  amount float,
  method text(30) collate nocase,
  document_no text(20) collate nocase,
  sf_version integer,
  sf_guid char(38) collate nocase,
  sf_srcsysid integer,
  sf_srcrowid integer
);
create index payments_order on payments (order_id);

create table journal (
  id integer primary key,
  event_time datetime,
  employee_id integer,
  event_kind text(30) collate nocase,
  object_name text(50) collate nocase,
  record_id integer,
  details text(200) collate nocase,
  sf_version integer,
  sf_guid char(38) collate nocase,
  sf_srcsysid integer,
  sf_srcrowid integer
);
create index journal_time on journal (event_time);
