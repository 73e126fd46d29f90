namespace VAvivozozo {}
