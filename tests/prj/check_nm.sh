#!/bin/sh
# The design-data libraries must link without wx, X, GTK or Tcl/Tk.
status=0
for lib in "$@"; do
    bad=$(nm -u "$lib" | grep -E ' (X[A-Z][A-Za-z]*|Tcl_[A-Za-z]*|Tk_[A-Za-z]*|gtk_[a-z_]*|gdk_[a-z_]*|g_[a-z_]*)$|wx')
    if [ -n "$bad" ]; then
        echo "$lib refers to GUI symbols:"
        echo "$bad"
        status=1
    fi
done
exit $status
