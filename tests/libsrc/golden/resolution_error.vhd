package t is
  subtype s is a.b.f t;
end;
