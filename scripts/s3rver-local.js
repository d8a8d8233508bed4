// A local S3-compatible storage for the demo and the tests (s3rver from the
// npm registry), on 127.0.0.1. Every access key is accepted with mismatched
// signatures allowed: the signature itself is checked by the client's own
// known-answer and cross-check tests.
// It answers GET /.veltrax-s3rver with "veltrax-s3rver <data folder>", an
// answer no other server gives, so the scripts can tell it from another
// program on the same port and learn where its data lives.
//   node s3rver-local.js <data folder> <port> <bucket>...
'use strict';
const S3rver = require('s3rver');
const Account = require('s3rver/lib/models/account');

const [pasta, porta, ...buckets] = process.argv.slice(2);
const registro = Account.registry;
const buscar = registro.get.bind(registro);
registro.get = (id) => buscar(id) || Account.DUMMY_ACCOUNT;
const chaves = Account.DUMMY_ACCOUNT.accessKeys;
const chave = chaves.get.bind(chaves);
chaves.get = (id) => chave(id) || 'S3RVER';

const servidor = new S3rver({
  address: '127.0.0.1',
  port: Number(porta),
  directory: pasta,
  silent: true,
  allowMismatchedSignatures: true,
  configureBuckets: buckets.map((name) => ({ name, configs: [] })),
});
servidor.middleware.unshift(async (ctx, next) => {
  if (ctx.method !== 'GET' || ctx.path !== '/.veltrax-s3rver') return next();
  ctx.type = 'text/plain';
  ctx.body = `veltrax-s3rver ${pasta}\n`;
});
servidor.run().then(() => console.log(`s3rver on 127.0.0.1:${porta}`));
