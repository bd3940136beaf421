architecture a of e is
begin
  lbl : with s select y <= a when '0', b when others;
  postponed p(x);
end;
