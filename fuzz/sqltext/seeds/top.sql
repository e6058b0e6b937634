select top 5 * from t where name = 'it''s' -- note
