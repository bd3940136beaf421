package t is
  type t;
  type phys is range 0 to 1000 units fs; ps = 1000 fs; end units;
  type a is array (natural range <>) of bit;
  type b is array (0 to 7, boolean) of bit;
  subtype s1 is resolved std_ulogic;
  subtype s2 is work.resolved std_ulogic;
  subtype s3 is ieee.std_logic_1164.std_ulogic;
  type r is record x, y : integer; end record;
end;
