# Writes the page (OUTPUT) from its source (PAGE) with the module's size (MODULE, in bytes) in
# place of @VESK_MODULE_BYTES@, for the loading figure: the browser cannot tell the size of a
# file that arrives gzipped.
file(SIZE ${MODULE} module_bytes)
file(READ ${PAGE} page)
string(REPLACE "@VESK_MODULE_BYTES@" "${module_bytes}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
