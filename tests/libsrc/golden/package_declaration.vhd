package p is
  function f return integer;
  procedure q (x : in bit);
end;
